// The golden stages, read once for every test that uses them.
#include "tests/stage_fixture.h"

#include <gtest/gtest.h>

#include <fstream>

namespace morbane {

// Reads the named fixture word by word: each keyword fixes how many values follow, and rows and
// rolls are appended in file order. An unopened file records a non-fatal failure and returns zero
// counts and empty lists.
StageFile ReadStageFile(const std::string& name) {
  const std::string path = std::string(MORBANE_FIXTURES) + "/stages/" + name + ".txt";
  StageFile stage;
  std::ifstream in(path);
  EXPECT_TRUE(in) << path;
  std::string word;
  while (in >> word) {
    if (word == "stone-drops") {
      in >> stage.stone_drops;
    } else if (word == "roll-count") {
      in >> stage.roll_count;
    } else if (word == "goal" || word == "start") {
      auto& rows = word == "goal" ? stage.goal : stage.start;
      // A file ending early leaves fewer than eight rows.
      for (int y = 0; y < 8 && in >> word; ++y) rows.push_back(word);
    } else if (word == "roll") {
      std::vector<int> roll(4);
      in >> roll[0] >> roll[1] >> roll[2] >> roll[3];
      stage.rolls.push_back(roll);
    } else {
      ADD_FAILURE() << path << ": unknown word " << word;
      break;
    }
  }
  return stage;
}

}  // namespace morbane
