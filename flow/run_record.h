// What a run leaves for the program around the game: how its stage ended and when play began
// (the player's rolls and undos are counted in the play history's tally). Nothing of it shows:
// the game only writes it, and RunGame starts it afresh.
#pragma once

#include <string>

namespace morbane {

struct RunRecord {
  enum class Ending { kNone, kSolved, kGivenUp, kStopped };
  Ending StageEnding = Ending::kNone;  // kStopped whenever the forced quit ran
  std::string StartClock;              // the time of the START line, hh:mm:ss; empty before play
};

// The run's one record.
extern RunRecord Record;

}  // namespace morbane
