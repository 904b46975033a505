// The game's one data list: the how-to-play lines, their end marker and the frame panels.
#pragma once

#include <string>

namespace morbane {

// The next item of the list as a Shift-JIS text, advancing the read position (G.DataPointer).
std::string ReadData();
// The next item read as a number.
int ReadDataNumber();

}  // namespace morbane
