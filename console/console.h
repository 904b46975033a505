// The console: every operation of the screen, keyboard, clock, bell and STOP key that the game
// is written against.
//
// Each call is one step of the game. A change to the screen model has taken effect when the
// call returns; the backend shows it within one display refresh. Between two steps (at the
// start of every call) a pending STOP press runs the STOP handler in place of the step.
//
// Arguments out of range are an error of the platform: the call throws PlatformError, which
// ends the program with a message naming the error. The game's own arguments are in range.
#pragma once

#include <cstdint>
#include <deque>
#include <initializer_list>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

#include "console/backend.h"
#include "console/play_report.h"
#include "console/screen_model.h"

namespace morbane {

namespace timing {
// The time a keyboard poll that finds no key costs, unless the game's loop says otherwise: in
// play, the confirmations and the give-up replay. The game's own pauses name their costs beside
// their loops.
inline constexpr double kEmptyPollMs = 1.0;
}  // namespace timing

// Thrown by EndProgram; caught at the entry point, so that everything unwinds and is released.
struct ProgramEnd {
  int status = 0;
};

// An argument out of range. The entry point prints the message and ends with status 1.
class PlatformError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The key text that PollKey and WaitKey give for a pointer press. No key gives it: a key is one
// character of one or two bytes.
inline constexpr std::string_view kPressText = "<press>";

class Console final : private InputSink {
 public:
  using StopHandler = void (*)();
  enum class TrapState { kOff, kOn, kHeld };

  Console(ScreenModel& screen, Backend& backend);

  // Screen set-up.
  void SelectScreenMode(int mode, int colour_switch, int active_page, int display_page);
  void SetTextSize(int columns, int rows);
  void ClearScreen();  // text and graphics; the cursor goes to the top of the window
  void SetTextWindow(int top, int bottom);
  void ClearText();  // the text layer alone

  // Text output. Texts are Shift-JIS.
  void PlaceCursor(int row, int column);
  void PlaceColumn(int column);  // keeps the row
  void SetTextColour(int colour);
  void PrintText(std::string_view text, bool end_line);
  void PrintNumber(float value, bool end_line);
  void PrintSpaces(float count);  // count MOD 80 spaces, a negative count as 0
  void PrintFormatted(std::string_view format, std::initializer_list<float> values, bool end_line);

  // Graphics output.
  void DrawLine(int x1, int y1, int x2, int y2, int colour);
  void FillBox(int x1, int y1, int x2, int y2, int colour);
  void DrawCircle(int cx, int cy, float radius, int colour);
  void FillArea(int x, int y, int fill, int border);             // from an absolute point
  void FillAreaFromPoint(int dx, int dy, int fill, int border);  // from the graphics point
  void StoreImage(int x1, int y1, int x2, int y2, ImageRecord& image);
  void PutImage(int x, int y, const ImageRecord& image);
  void SetPaletteEntry(int colour, int shade);
  void ResetPalette();
  void SoundBell();

  // Keyboard. PollKey never waits: it gives the next waiting key, or "" when none is waiting,
  // in which case the poll costs `empty_poll_ms` of time, a step of a counted pause. Without a
  // cost it is a poll of a loop that nothing times (it costs timing::kEmptyPollMs as the
  // backend's SpendIdleTime, which may sleep until something can change).
  // WaitKey waits for one key without echo. AskNumber prints the prompt and "? ", reads a line with
  // echo and returns its number, asking again after the re-entry message until the line reads as
  // one.
  //
  // A pointer press waits among the keys in the order it came. PollKey and WaitKey give it as
  // kPressText, and LastPress then tells where it was; a game that never receives a press reads
  // the keys exactly as without this. The line input of AskNumber drops presses.
  std::string PollKey();
  std::string PollKey(double empty_poll_ms);
  std::string WaitKey();
  float AskNumber(std::string_view prompt);
  // The point of the press that PollKey or WaitKey last gave as kPressText.
  PicturePoint LastPress() const { return last_press_; }
  // The re-entry message of AskNumber (Shift-JIS), on a line of its own: the machine's own
  // "再入力してください" unless the game hands over its own words before the run. Not a step.
  void SetReentryMessage(std::string sjis) { reentry_message_ = std::move(sjis); }

  // One count of a counted pause that does nothing else; it costs `ms` of time.
  void CountStep(double ms);

  // The time of day as hh:mm:ss, rounded to the nearest second.
  std::string ClockText();

  // The host's solver of the stage in play, or none; asking costs no step.
  Advisor* StageAdvisor() { return backend_.StageAdvisor(); }

  // The play report: `filler` brings it up to date before each call into the backend that reads
  // the keyboard or spends time, and at the program's end; the backend hears of each change.
  // Neither is a step.
  using ReportFiller = void (*)(PlayReport& report);
  void SetReportFiller(ReportFiller filler) { filler_ = filler; }
  const PlayReport& Report() const { return reported_; }

  // The STOP trap.
  void SetStopHandler(StopHandler handler);
  void StopTrapOn();
  void StopTrapHold();
  TrapState StopTrap() const { return trap_; }
  bool StopPending() const { return stop_pending_; }

  // Ends the program with exit status 0 (throws ProgramEnd).
  [[noreturn]] void EndProgram();

 private:
  // One waiting key, or a press when `key` is kPressText.
  struct Input {
    std::string key;
    PicturePoint point;
  };

  void PushKey(std::string character) override;
  void PressStop() override;
  void PressPointer(int x, int y) override;
  void StepBoundary();
  void UpdateReport();
  std::string ReadLine();
  std::string TakeKey();  // the first waiting key or press; one must be waiting

  ScreenModel& screen_;
  Backend& backend_;
  std::deque<Input> keys_;
  PicturePoint last_press_;
  StopHandler handler_ = nullptr;
  TrapState trap_ = TrapState::kOff;
  bool stop_pending_ = false;
  bool mode_selected_ = false;
  std::string reentry_message_;
  ReportFiller filler_ = nullptr;
  PlayReport filling_;   // filled afresh before each call into the backend
  PlayReport reported_;  // as the backend last heard it
};

// The one console of the run, which every routine of the game draws and reads through.
Console& Con();
void SetConsole(Console* console);

// The time of day (seconds since midnight) as hh:mm:ss, rounded to the nearest second,
// 23:59:59.5 and later giving 00:00:00.
std::string FormatClock(double seconds_of_day);

}  // namespace morbane
