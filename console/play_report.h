// What the game tells the host of what it is doing: one report, filled at each read of the
// keyboard and each step, that the host's comforts read instead of guessing from the screen.
//
// Filling it costs no step and draws nothing: a player sees exactly the game without it. The
// console hands it to its backend whenever it has changed (Backend::Reported), so the host sees
// every change before the game next waits or spends time.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace morbane {

// A roll: the stone on column x, row y of the 8 x 8 area rolls two squares in direction
// (dx, dy). The one roll of the game's history, the hint and the solver.
struct Roll {
  int x = 0, y = 0, dx = 0, dy = 0;
  bool operator==(const Roll&) const = default;
};

// A board array, indexed [x][y] as the game keeps it: 0 empty, 1 a stone, 2 outside.
using BoardCells = std::int8_t[9][9];

// What the game is doing at the read.
enum class PlayMode {
  kNone,          // before the introduction
  kIntroduction,  // the introduction's pictures
  kTitle,         // the title
  kDialog,        // the setup dialog
  kCursor,        // play: the red lamp moves, Space picks
  kPicked,        // play: a stone is picked, its blue lamps show where it may roll
  kHint,          // play: the hint's lamps show the next roll for a second; nothing is picked
  kHelp,          // play: the key help over the message area
  kFlash,         // the stage is complete, its lamps pulse until Return
  kGiveUpReplay,  // the solution is rolled, one Space a roll
  kFarewell,      // the farewell: the program ends
  kForcedQuit,    // STOP's forced quit: the program ends
};

// How the stage ended, once it has.
enum class PlayEnding { kNone, kSolved, kGivenUp, kStopped };

struct PlayReport {
  PlayMode mode = PlayMode::kNone;

  // The stage, from the moment the dialog has built it (board_size 0 before).
  float stage_number = 0;
  int board_size = 0;  // 4, 6 or 8
  float difficulty = 0;
  bool started = false;     // the START line is shown: the stage is in play or was
  std::string start_clock;  // that line's time, hh:mm:ss

  // The boards, once the stage is built.
  BoardCells board = {};
  BoardCells start = {};
  BoardCells goal = {};

  // The red lamp's square, and the colour of each lamp spot (the lamps' own colour where unlit).
  int cursor_x = 0, cursor_y = 0;
  std::int8_t lamps[8][8] = {};
  // kPicked: the picked stone is on the cursor's square, and these may be its rolls (none when
  // it can roll nowhere). kHint: the hinted roll.
  std::vector<Roll> picked_rolls;
  Roll hint;

  // What the player did, and how the stage ended.
  int rolls = 0;  // a redo is not counted again
  int undos = 0;
  int hints = 0;
  PlayEnding ending = PlayEnding::kNone;

  // A solution from the start (the give-up replay), and the rolls from the board back to the
  // start as undo would take them, the first first.
  std::vector<Roll> solution;
  std::vector<Roll> back_to_start;

  bool operator==(const PlayReport&) const = default;

  // Whether the play board is on the screen with its lamps.
  bool BoardShown() const {
    return mode == PlayMode::kCursor || mode == PlayMode::kPicked || mode == PlayMode::kHint ||
           mode == PlayMode::kHelp || mode == PlayMode::kFlash || mode == PlayMode::kGiveUpReplay;
  }
};

}  // namespace morbane
