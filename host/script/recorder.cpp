// The recorder: the run's reads, keys, STOP presses and clock readings as a driver's script.
#include "host/script/recorder.h"

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <utility>

#include "console/console.h"
#include "host/base/escape.h"
#include "host/base/platform.h"
#include "host/base/safe_file.h"
#include "host/script/script.h"
#include "host/script/script_writer.h"

namespace morbane {
namespace {

// The whole second that a time of day shows, 0..86399.
long ShownSecond(double seconds_of_day) {
  const std::string text = FormatClock(seconds_of_day);
  return std::stol(text.substr(0, 2)) * 3600 + std::stol(text.substr(3, 2)) * 60 +
         std::stol(text.substr(6, 2));
}

}  // namespace

// ---- The script file ------------------------------------------------------------------------

std::optional<ScriptFile> ScriptFile::Create(const std::string& path, std::string* error) {
  // Claimed and written through the one descriptor, so that neither a file nor a link already
  // there is taken, and nothing can swap the name in between.
  NewFileResult result = NewFileResult::kFailed;
  std::string why;
  std::FILE* file = OpenNewFile(path, &result, &why);
  if (file == nullptr) {
    const std::string prefix = "cannot write " + Escaped(path) + ": ";
    if (why.rfind(prefix, 0) == 0) why.erase(0, prefix.size());
    if (error != nullptr)
      *error = result == NewFileResult::kTaken
                   ? "cannot record into " + Escaped(path) + ": the file exists already"
                   : "cannot record into " + Escaped(path) + ": " + why;
    return std::nullopt;
  }
  // Unbuffered, so that each write goes to the file whole or fails there, and the stream holds
  // nothing that a later write or the closing could still try to put after the cut line.
  std::setvbuf(file, nullptr, _IONBF, 0);
  return ScriptFile(file, path);
}

ScriptFile::ScriptFile(ScriptFile&& other) noexcept
    : file_(std::exchange(other.file_, nullptr)),
      path_(std::move(other.path_)),
      ok_(other.ok_),
      lines_bytes_(other.lines_bytes_) {}

ScriptFile& ScriptFile::operator=(ScriptFile&& other) noexcept {
  if (this != &other) {
    CloseNewFile(file_, path_);
    file_ = std::exchange(other.file_, nullptr);
    path_ = std::move(other.path_);
    ok_ = other.ok_;
    lines_bytes_ = other.lines_bytes_;
  }
  return *this;
}

ScriptFile::~ScriptFile() {
  CloseNewFile(file_, path_);
}

void ScriptFile::Write(std::string_view lines) {
  if (file_ == nullptr || !ok_) return;
  // The lines go where the cut line stands, and the cut line after them.
  std::string block(lines);
  block += kRecordCutLine;
  errno = 0;
  ok_ = std::fseek(file_, lines_bytes_, SEEK_SET) == 0 &&
        std::fwrite(block.data(), 1, block.size(), file_) == block.size() &&
        std::fflush(file_) == 0;
  if (ok_) {
    lines_bytes_ += static_cast<long>(lines.size());
    return;
  }
  const int why = errno;
  // What reached the file of these lines is written over by the cut line, in the room its old
  // one had, and cut off after it: whole lines, and where they stop.
  std::clearerr(file_);
  const bool cut_line = lines_bytes_ > 0 && std::fseek(file_, lines_bytes_, SEEK_SET) == 0 &&
                        std::fwrite(kRecordCutLine.data(), 1, kRecordCutLine.size(), file_) ==
                            kRecordCutLine.size() &&
                        std::fflush(file_) == 0;
  if (!cut_line || !CutAt(lines_bytes_ + static_cast<long>(kRecordCutLine.size())))
    CutAt(lines_bytes_);
  std::fprintf(stderr, "morbane: cannot write the record %s: %s\n", Escaped(path_).c_str(),
               why != 0 ? std::strerror(why) : "the write failed");
}

void ScriptFile::Finish() {
  if (file_ != nullptr && ok_) CutAt(lines_bytes_);
}

bool ScriptFile::CutAt(long size) {
#ifdef _WIN32
  return _chsize_s(_fileno(file_), size) == 0;
#else
  return ftruncate(fileno(file_), size) == 0;
#endif
}

double SteadyMilliseconds() {
  using namespace std::chrono;
  return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

// ---- The recorder ---------------------------------------------------------------------------

Recorder::Recorder(ScriptOut& out, std::function<double()> real_ms)
    : out_(out), real_ms_(std::move(real_ms)) {}

void Recorder::RunStarts(double seconds_of_day) {
  const long start = ShownSecond(seconds_of_day);
  clock_base_ = static_cast<double>(start);
  start_seconds_ = seconds_of_day;
  start_ms_ = real_ms_();
  pending_ =
      "# MORBANE: a run recorded in the window (morbane --record). Play it again with\n"
      "# morbane --headless FILE, or in the window with morbane --replay FILE.\n";
  read_.before.push_back(ScriptClockLine(start));
}

double Recorder::DriverClock() const {
  // The driver's own arithmetic, so that the time comes out the same to the last bit.
  return ScriptSecondsOfDay(clock_base_, clock_set_ms_, virtual_ms_);
}

double Recorder::RealClock() const {
  return std::fmod(start_seconds_ + (real_ms_() - start_ms_) / 1000.0, 86400.0);
}

std::string Recorder::LinesOf(const std::vector<HandedInput>& inputs) {
  ScriptWriter lines;
  for (const HandedInput& input : inputs) {
    if (input.kind == HandedInput::Kind::kStop)
      lines.Stop();
    else if (input.kind == HandedInput::Kind::kPointer)
      lines.Click(input.point.x, input.point.y);
    else
      lines.Key(input.key);
  }
  return lines.Take();
}

void Recorder::FinishRead() {
  Read& read = read_;
  if (read.waiting) return;  // nothing came; it is written when the wait ends with input
  const bool empty = read.started && read.inputs.empty();
  // A read that handed nothing over has no wait: its end clock line goes with the others.
  if (empty && !read.end_clock.empty()) read.before.push_back(std::exchange(read.end_clock, {}));
  // The replay's time line runs through this read as it will read it back: its clock line,
  // its wait, its end clock line, then the time spent up to the next read.
  const auto clock = [this](const std::string& line) {
    const int h = std::stoi(line.substr(6, 2)), m = std::stoi(line.substr(9, 2)),
              s = std::stoi(line.substr(12, 2));
    line_.Clock(h * 3600.0 + m * 60 + s);
  };
  for (const std::string& line : read.before)
    if (line.rfind("clock ", 0) == 0) clock(line);
  line_.Spend(static_cast<double>(read.pace));
  if (!read.end_clock.empty()) clock(read.end_clock);
  line_.Spend(virtual_ms_ - read.virtual_ms);
  if (empty && read.before.empty()) {
    ++idle_;
    return;
  }
  IdleLines(idle_);
  idle_ = 0;
  for (const std::string& line : read.before) pending_ += line + "\n";
  if (empty) {
    idle_ = 1;  // this read starts the next run of idle reads, after its lines
    return;
  }
  IdleLines(read.pace);
  if (!read.end_clock.empty()) pending_ += read.end_clock + "\n";
  pending_ += LinesOf(read.inputs);
}

void Recorder::IdleLines(std::int64_t count) {
  ScriptWriter lines;
  lines.Idle(count);
  pending_ += lines.Take();
}

void Recorder::Flush() {
  if (pending_.empty()) return;
  out_.Write(pending_);
  pending_.clear();
}

void Recorder::CutIfUnwritten() const {
  if (!out_.Ok()) throw RunCut{1, ""};
}

void Recorder::BeginRead(bool wait) {
  const bool goes_on = read_.started && read_.waiting && wait;
  if (!goes_on) {
    FinishRead();
    Flush();
    read_ = Read{};
    read_.started = true;
    read_.virtual_ms = virtual_ms_;
    read_.wait_began = real_ms_();
    anchor_fixed_ = false;
  }
  read_.waiting = wait;
}

void Recorder::ReadBegins(bool wait) {
  BeginRead(wait);
  // At a read, where a backend may cut the run: it ends there with status 1.
  CutIfUnwritten();
  after_empty_read_ = false;
  in_read_ = true;
  // A STOP press that came while time was spent reached the game at once; should the game
  // read again all the same, the driver hands it over here.
  if (stop_while_spending_) {
    stop_while_spending_ = false;
    read_.inputs.push_back({HandedInput::Kind::kStop, "", {}});
  }
}

void Recorder::Handed(const HandedInput& input) {
  if (input.kind == HandedInput::Kind::kKey && input.key.empty()) return;
  read_.inputs.push_back(input);
}

void Recorder::ReadEnds() {
  in_read_ = false;
  if (read_.inputs.empty()) {
    after_empty_read_ = !read_.waiting;
    return;
  }
  if (read_.waiting) {
    const double waited = real_ms_() - read_.wait_began;
    read_.pace = waited >= 1 ? static_cast<std::int64_t>(std::llround(waited)) : 0;
    read_.waiting = false;
    return;
  }
  // A key after a while in a loop that nothing times: the time line is brought up to it.
  const double real = RealClock();
  double behind =
      real - std::fmod(line_.SecondsOfDay() + (virtual_ms_ - read_.virtual_ms) / 1000, 86400.0);
  if (behind < -43200) behind += 86400;
  if (behind < 1.0 || behind > ScriptTimeLine::kLongestClockWaitSeconds) return;
  const long second = ShownSecond(real);
  std::erase_if(read_.before, [](const std::string& line) { return line.rfind("clock ", 0) == 0; });
  read_.before.push_back(ScriptClockLine(second));
  clock_base_ = static_cast<double>(second);
  clock_set_ms_ = read_.virtual_ms;
}

void Recorder::SpendBegins(double ms, bool /*idle*/) {
  // The driver spends the same virtual time for both.
  if (ms > 0) virtual_ms_ += ms;
  spending_for_poll_ = std::exchange(after_empty_read_, false);
}

std::optional<long> Recorder::AnchorAtRead(long shown) {
  // The driver's time at the open read, plus the virtual time spent since, shows `shown`.
  const double since = (virtual_ms_ - read_.virtual_ms) / 1000.0;
  const double saved_base = clock_base_, saved_set = clock_set_ms_;
  const long first = static_cast<long>(std::ceil(static_cast<double>(shown) - 0.5 - since));
  for (const long candidate : {first, first - 1, first + 1}) {
    const long second = ((candidate % 86400) + 86400) % 86400;
    clock_base_ = static_cast<double>(second);
    clock_set_ms_ = read_.virtual_ms;
    if (ShownSecond(DriverClock()) == shown) return second;
  }
  clock_base_ = saved_base;
  clock_set_ms_ = saved_set;
  return std::nullopt;
}

double Recorder::ClockRead(double real) {
  const long shown = ShownSecond(real);
  if (ShownSecond(DriverClock()) == shown) {
    anchor_fixed_ = true;
    return real;
  }
  if (!anchor_fixed_) {
    if (const std::optional<long> second = AnchorAtRead(shown)) {
      // A clock line already there gives way to this one.
      std::erase_if(read_.before,
                    [](const std::string& line) { return line.rfind("clock ", 0) == 0; });
      read_.before.push_back(ScriptClockLine(*second));
      anchor_fixed_ = true;
      return real;
    }
  }
  // The driver cannot show this second here: the game gets the time the driver will give.
  anchor_fixed_ = true;
  return DriverClock();
}

void Recorder::ScreenSaved(const std::string& name) {
  // During a read, and while the time of a poll that found nothing is spent, the screen is
  // the one the driver shows at that read; in any other pause it has changed since the read.
  if (in_read_ || spending_for_poll_)
    read_.before.push_back("# shot " + name);
  else
    read_.before.push_back("# " + name +
                           " was saved in a pause, which no read of the script shows");
}

void Recorder::RunEnded(int status) {
  if (stop_while_spending_) {
    // The STOP press acted at once; the driver hands it over at the next read, and a Return
    // ends that read should the game be waiting for a key or a line there.
    BeginRead(false);
    read_.inputs.push_back({HandedInput::Kind::kStop, "", {}});
    read_.inputs.push_back({HandedInput::Kind::kKey, "\r", {}});
    stop_while_spending_ = false;
  }
  read_.waiting = false;
  // A replay's summary ends at the script's clock: at the last read, where nothing has read the
  // clock since, a clock line after its wait has the driver show the second the run ends at, as
  // the summary of this run reads it.
  const long end = ShownSecond(RealClock());
  if (read_.started && !anchor_fixed_ && ShownSecond(DriverClock()) != end)
    if (const std::optional<long> second = AnchorAtRead(end))
      read_.end_clock = ScriptClockLine(*second);
  FinishRead();
  IdleLines(idle_);
  idle_ = 0;
  pending_ += "# the run ended here, with exit status " + std::to_string(status) + "\n";
  Flush();
  out_.Finish();
}

}  // namespace morbane
