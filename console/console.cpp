// The console operations: argument checks, the keyboard queue, the line input, the STOP trap.
#include "console/console.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "console/line_parser.h"
#include "console/number_format.h"
#include "console/sjis.h"

namespace morbane {
namespace {

// Carries out the game's console operations on a screen model and a backend, both held by
// reference. An operation first gives a pending STOP press its chance to run the handler, then
// checks its arguments, and then draws, reads or spends time. The backend feeds keys and presses
// back through the sink methods into one queue, which the polls, the waits and the line input
// empty from the front. Before the backend is asked for input or made to spend time, the play
// report is refreshed, so the backend knows the current state. SetConsole has to come before the
// first call of Con.
Console* g_console = nullptr;

// The longest line the number input takes; it also stops at the end of the row.
constexpr std::size_t kMaxLineBytes = 255;

void Require(bool ok, const char* what) {
  if (!ok) throw PlatformError(what);
}

void CheckColour(int colour) {
  Require(colour >= 0 && colour <= 15, "Illegal function call: colour number");
}

}  // namespace

Console& Con() {
  if (!g_console) throw PlatformError("no console is running");
  return *g_console;
}

// Keeps the bare pointer and takes no ownership, so the console must outlive its use through Con.
// Passing null makes Con throw again.
void SetConsole(Console* console) {
  g_console = console;
}

std::string FormatClock(double seconds_of_day) {
  if (!std::isfinite(seconds_of_day)) seconds_of_day = 0;
  // Halves round up: 86399.5 becomes 86400, which the remainder turns into 0, shown as 00:00:00. A
  // negative total keeps its sign under %, so -1 needs the added day to become 86399, or 23:59:59.
  long total = std::lround(std::floor(seconds_of_day + 0.5));
  total %= 86400;
  if (total < 0) total += 86400;
  char text[16];
  std::snprintf(text, sizeof text, "%02ld:%02ld:%02ld", total / 3600, total / 60 % 60, total % 60);
  return text;
}

Console::Console(ScreenModel& screen, Backend& backend)
    : screen_(screen), backend_(backend), reentry_message_(Sjis("再入力してください")) {}

// The flag is cleared before the handler runs, because the handler's own console calls come back
// through here and would otherwise start it again without end. While the trap is held the press
// stays pending.
void Console::StepBoundary() {
  if (trap_ == TrapState::kOn && stop_pending_ && handler_) {
    stop_pending_ = false;
    handler_();
  }
}

// Empty keys are dropped because ReadLine looks at the first byte of each key. The press marker is
// refused as a key, so that text in the queue always means a real pointer press.
void Console::PushKey(std::string character) {
  if (!character.empty() && character != kPressText) keys_.push_back({std::move(character), {}});
}

void Console::PressPointer(int x, int y) {
  if (x >= 0 && x < kScreenWidth && y >= 0 && y < kScreenHeight)
    keys_.push_back({std::string(kPressText), {x, y}});
}

// Only notes the press; the handler runs at a later step boundary, not inside the backend's call.
// Several presses before that boundary count as one, and a press while the trap is off is lost.
void Console::PressStop() {
  if (trap_ != TrapState::kOff) stop_pending_ = true;
}

// Screen set-up.

void Console::SelectScreenMode(int mode, int colour_switch, int active_page, int display_page) {
  StepBoundary();
  Require(mode >= 0 && mode <= 3 && colour_switch >= 0 && colour_switch <= 3 && active_page >= 0 &&
              active_page <= 1 && display_page >= 0 && display_page <= 1,
          "Illegal function call: screen mode");
  // The 640 x 400 sixteen-colour screen is the only one there is; selecting it again with the
  // same pages changes nothing, not even the palette.
  if (mode_selected_) return;
  mode_selected_ = true;
  screen_.ClearGraphics();
  screen_.ResetPalette();
}

void Console::SetTextSize(int columns, int rows) {
  StepBoundary();
  Require(columns == kTextColumns && rows == kTextRows, "Illegal function call: text size");
}

void Console::ClearScreen() {
  StepBoundary();
  screen_.ClearText();
  screen_.ClearGraphics();
}

void Console::SetTextWindow(int top, int bottom) {
  StepBoundary();
  Require(top >= 1 && top <= bottom && bottom <= kTextRows, "Illegal function call: text window");
  screen_.SetTextWindow(top, bottom);
}

void Console::ClearText() {
  StepBoundary();
  screen_.ClearText();
}

// Text output.

void Console::PlaceCursor(int row, int column) {
  StepBoundary();
  // The row must lie in the text window now in force, not merely on the screen, so a window change
  // has to come before placing the cursor in it.
  Require(row >= screen_.WindowTop() && row <= screen_.WindowBottom(),
          "Illegal function call: text row");
  Require(column >= 1 && column <= kTextColumns, "Illegal function call: text column");
  screen_.PlaceCursor(row, column);
}

void Console::PlaceColumn(int column) {
  StepBoundary();
  Require(column >= 1 && column <= kTextColumns, "Illegal function call: text column");
  screen_.PlaceCursor(screen_.CursorRow(), column);
}

void Console::SetTextColour(int colour) {
  StepBoundary();
  Require(colour >= 0 && colour <= 31, "Illegal function call: text colour");
  // Colours 8 to 31 are accepted but fold onto 0 to 7, for example 12 gives 4.
  screen_.SetTextColour(colour & 7);
}

void Console::PrintText(std::string_view text, bool end_line) {
  StepBoundary();
  screen_.WriteText(text);
  if (end_line) screen_.NewLine();
}

void Console::PrintNumber(float value, bool end_line) {
  StepBoundary();
  screen_.WriteText(FormatNumber(value));
  if (end_line) screen_.NewLine();
}

void Console::PrintSpaces(float count) {
  StepBoundary();
  const float rounded = std::nearbyint(count);
  // The remainder is taken in floating point before the cast, since a huge count would not fit an
  // int. A count of 85 gives 5 spaces, 80 gives none, and negative or non-finite counts give none.
  const int n =
      std::isfinite(rounded) && rounded > 0 ? static_cast<int>(std::fmod(rounded, 80.0f)) : 0;
  screen_.WriteText(std::string(n, ' '));
}

void Console::PrintFormatted(std::string_view format, std::initializer_list<float> values,
                             bool end_line) {
  StepBoundary();
  screen_.WriteText(FormatFields(format, values));
  if (end_line) screen_.NewLine();
}

// Graphics output.

void Console::DrawLine(int x1, int y1, int x2, int y2, int colour) {
  StepBoundary();
  CheckColour(colour);
  screen_.DrawLine(x1, y1, x2, y2, colour);
}

void Console::FillBox(int x1, int y1, int x2, int y2, int colour) {
  StepBoundary();
  CheckColour(colour);
  screen_.FillBox(x1, y1, x2, y2, colour);
}

void Console::DrawCircle(int cx, int cy, float radius, int colour) {
  StepBoundary();
  CheckColour(colour);
  Require(std::isfinite(radius) && radius >= 0 && radius < 32768,
          "Illegal function call: circle radius");
  screen_.DrawCircle(cx, cy, radius, colour);
}

void Console::FillArea(int x, int y, int fill, int border) {
  StepBoundary();
  CheckColour(fill);
  CheckColour(border);
  screen_.FillArea(x, y, fill, border);
}

void Console::FillAreaFromPoint(int dx, int dy, int fill, int border) {
  StepBoundary();
  CheckColour(fill);
  CheckColour(border);
  // The graphics point is read after the step boundary, since a STOP handler run there may itself
  // draw.
  screen_.FillArea(screen_.GraphicsX() + dx, screen_.GraphicsY() + dy, fill, border);
}

void Console::StoreImage(int x1, int y1, int x2, int y2, ImageRecord& image) {
  StepBoundary();
  screen_.StoreImage(x1, y1, x2, y2, image);
}

void Console::PutImage(int x, int y, const ImageRecord& image) {
  StepBoundary();
  // The signs are tested first, so the size product is not formed from negative sides. An empty
  // record, 0 by 0 with no pixels, passes.
  Require(image.width >= 0 && image.height >= 0 &&
              image.pixels.size() == static_cast<std::size_t>(image.width) * image.height,
          "Illegal function call: image record");
  screen_.PutImage(x, y, image);
}

void Console::SetPaletteEntry(int colour, int shade) {
  StepBoundary();
  CheckColour(colour);
  Require(shade >= 0 && shade <= 0xFFF, "Illegal function call: palette shade");
  screen_.SetPaletteEntry(colour, static_cast<std::uint16_t>(shade));
}

void Console::ResetPalette() {
  StepBoundary();
  screen_.ResetPalette();
}

void Console::SoundBell() {
  StepBoundary();
  backend_.Bell();
}

// Keyboard.

std::string Console::TakeKey() {
  Input input = std::move(keys_.front());
  keys_.pop_front();
  // An ordinary key leaves the last point alone, so LastPress keeps its answer until another press
  // is taken.
  if (input.key == kPressText) last_press_ = input.point;
  return std::move(input.key);
}

// A queued key is returned without asking the backend. Keys that arrive while the idle time is
// spent stay queued for the next poll, and this one still returns "".
std::string Console::PollKey() {
  StepBoundary();
  if (keys_.empty()) {
    UpdateReport();
    backend_.GatherInput(*this, false);
  }
  if (!keys_.empty()) return TakeKey();
  UpdateReport();
  backend_.SpendIdleTime(timing::kEmptyPollMs, *this);
  return "";
}

std::string Console::PollKey(double empty_poll_ms) {
  StepBoundary();
  if (keys_.empty()) {
    UpdateReport();
    backend_.GatherInput(*this, false);
  }
  if (!keys_.empty()) return TakeKey();
  UpdateReport();
  // Uses SpendTime, not SpendIdleTime, so a counted pause keeps its length and is not stretched to
  // the next event.
  backend_.SpendTime(empty_poll_ms, *this);
  return "";
}

std::string Console::WaitKey() {
  StepBoundary();
  // A STOP press alone does not end this loop; it stays pending until the next step, after a key
  // has been taken.
  while (keys_.empty()) {
    UpdateReport();
    backend_.GatherInput(*this, true);
  }
  return TakeKey();
}

// Has no step boundary of its own, so a STOP press cannot cut a half-typed line; AskNumber runs
// the boundary after Return.
std::string Console::ReadLine() {
  std::string line;
  std::vector<std::size_t> widths;  // bytes of each character typed, for Backspace
  for (;;) {
    while (keys_.empty()) {
      UpdateReport();
      backend_.GatherInput(*this, true);
    }
    const std::string key = TakeKey();
    if (key == "\r") return line;
    if (key == kPressText) continue;
    if (key == "\b") {
      // Backspace removes a whole character: after a one-byte and a two-byte key the widths are 1
      // and 2, and the first Backspace takes 2 bytes off the line. On an empty line it does
      // nothing, which protects the prompt.
      if (!widths.empty()) {
        line.resize(line.size() - widths.back());
        widths.pop_back();
        screen_.EraseBack();
      }
      continue;
    }
    const auto first = static_cast<unsigned char>(key[0]);
    const bool printable =
        key.size() == 2 ? IsSjisLeadByte(first) : (first >= 0x20 && first != 0x7F);
    // Typing stops at the end of the row, so the echo never wraps.
    const int columns = static_cast<int>(key.size());
    // A key fills as many columns as it has bytes. With the cursor on the last column a one-byte
    // key still fits, but a two-byte key would end one column beyond and is dropped.
    if (!printable || line.size() + key.size() > kMaxLineBytes ||
        screen_.CursorColumn() + columns - 1 > kTextColumns)
      continue;
    line += key;
    widths.push_back(key.size());
    screen_.WriteText(key);
  }
}

float Console::AskNumber(std::string_view prompt) {
  StepBoundary();
  for (;;) {
    screen_.WriteText(prompt);
    screen_.WriteText("? ");
    const std::string line = ReadLine();
    screen_.NewLine();
    // A STOP press made while the line was typed acts as soon as the line is entered.
    StepBoundary();
    if (auto value = ParseAnswer(line)) return *value;
    screen_.WriteText(reentry_message_);
    screen_.NewLine();
  }
}

void Console::CountStep(double ms) {
  StepBoundary();
  UpdateReport();
  backend_.SpendTime(ms, *this);
}

std::string Console::ClockText() {
  StepBoundary();
  return FormatClock(backend_.SecondsOfDay());
}

// The STOP trap and the end.

void Console::SetStopHandler(StopHandler handler) {
  StepBoundary();
  handler_ = handler;
}

void Console::StopTrapOn() {
  StepBoundary();
  trap_ = TrapState::kOn;
  // The trap is on only now, so a press remembered while it was held runs the handler here, before
  // the call returns.
  StepBoundary();
}

void Console::StopTrapHold() {
  // Runs before the trap is held, so a press made while it was on is still handled at once; later
  // ones wait for StopTrapOn.
  StepBoundary();
  trap_ = TrapState::kHeld;
}

void Console::UpdateReport() {
  if (filler_ == nullptr) return;
  // The filler receives the values left by its previous call, so it must overwrite whatever may
  // have changed.
  filler_(filling_);
  if (filling_ == reported_) return;
  // The copy comes before the call, so the backend gets a reference to a member that stays valid
  // as long as the console, and Report already agrees with it.
  reported_ = filling_;
  backend_.Reported(reported_);
}

void Console::EndProgram() {
  StepBoundary();
  UpdateReport();
  // With the trap off and the flag cleared, a console call made during the unwinding cannot start
  // the STOP handler.
  trap_ = TrapState::kOff;
  stop_pending_ = false;
  keys_.clear();
  throw ProgramEnd{0};
}

}  // namespace morbane
