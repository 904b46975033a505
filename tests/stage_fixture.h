// The golden stages of tests/fixtures/stages/<size>-<stage>-<difficulty>.txt, read once for every
// test that uses them.
#pragma once

#include <string>
#include <vector>

namespace morbane {

struct StageFile {
  float stone_drops = 0;
  float roll_count = 0;
  // Rows 0..7 from the top: '.' empty, 'o' stone, '#' outside the active square.
  std::vector<std::string> goal, start;
  std::vector<std::vector<int>> rolls;  // x, y, dx, dy of each recorded roll
};

// Reads the stage named "SIZE-NUMBER-DIFFICULTY"; a file that cannot be read or holds an unknown
// word is a test failure.
StageFile ReadStageFile(const std::string& name);

}  // namespace morbane
