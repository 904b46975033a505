// Reading a script file for the headless driver and the replay.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "host/script/script.h"

namespace morbane {

// Reads and parses the script file `path` ("-": standard input); nothing, and one line saying
// why, when it cannot be read or a line is malformed.
std::optional<std::vector<ScriptEvent>> ReadScriptFile(const std::string& path, std::string* error);

}  // namespace morbane
