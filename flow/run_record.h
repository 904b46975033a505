// What a run leaves for the program around the game: how its stage ended and when play began
// (the player's rolls and undos are counted in the play history's tally). Nothing of it shows:
// the game only writes it, and RunGame starts it afresh. The host reads none of it directly: it
// makes a run fresh with FreshRun and learns how the run ended from OutcomeOfRun.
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

// How a run ended, as the game leaves it for the host.
struct RunOutcome {
  bool Played = false;  // the START line was shown: the stage below is the run's
  float StageNumber = 0;
  int BoardSize = 0;
  float Difficulty = 0;
  RunRecord::Ending StageEnding = RunRecord::Ending::kNone;
  int Rolls = 0;
  int Undos = 0;
  int Hints = 0;
  std::string StartClock;  // hh:mm:ss; empty before play

  // The run ended on the farewell, which waits for a key: the stage was solved or given up.
  bool Farewell() const {
    return StageEnding == RunRecord::Ending::kSolved || StageEnding == RunRecord::Ending::kGivenUp;
  }
};

// Makes everything of a run as fresh as at the program's start: the shared state G, the play
// history and the run record. The host calls it before each new run.
void FreshRun();

// How the run that has just ended went.
RunOutcome OutcomeOfRun();

}  // namespace morbane
