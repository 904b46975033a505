// Opening a script file for the headless driver and the replay, read as a stream.
#pragma once

#include <memory>
#include <string>

#include "host/script/script.h"

namespace morbane {

// Opens the script file `path` ("-": standard input) to be read as the game goes. A script that
// can be read twice (a file, standard input from one) is checked in full first, without keeping
// its lines, so that a malformed line is refused before the game starts; one that cannot (a
// pipe, a FIFO, a terminal) is checked line by line as it is played, and a malformed line then
// ends the run when it is read (ScriptUnreadable). Nothing, and one line saying why, when the
// script cannot be opened or read or a line is malformed.
std::unique_ptr<ScriptSource> OpenScriptFile(const std::string& path, std::string* error);

}  // namespace morbane
