// A picture of the screen as the player sees it, saved into the pictures folder (F12, Print
// Screen).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "console/screen_model.h"

namespace morbane {

// Saves `picture` (640 x 400) under a new name with the time into the pictures folder; standard
// error says where, or why not. The file's name, when it was saved.
std::optional<std::string> SaveScreenPicture(const std::vector<Rgb>& picture);

}  // namespace morbane
