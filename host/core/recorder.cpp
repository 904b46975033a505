// The recorder: the run's reads, keys, STOP presses and clock readings as a driver's script.
#include "host/core/recorder.h"

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <utility>

#include "console/console.h"
#include "host/core/escape.h"
#include "host/platform.h"
#include "host/safe_file.h"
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
  return ScriptFile(file, path);
}

ScriptFile::ScriptFile(ScriptFile&& other) noexcept
    : file_(std::exchange(other.file_, nullptr)), path_(std::move(other.path_)), ok_(other.ok_) {}

ScriptFile& ScriptFile::operator=(ScriptFile&& other) noexcept {
  if (this != &other) {
    CloseNewFile(file_, path_);
    file_ = std::exchange(other.file_, nullptr);
    path_ = std::move(other.path_);
    ok_ = other.ok_;
  }
  return *this;
}

ScriptFile::~ScriptFile() {
  CloseNewFile(file_, path_);
}

void ScriptFile::Write(std::string_view lines) {
  if (file_ == nullptr || !ok_) return;
  ok_ =
      std::fwrite(lines.data(), 1, lines.size(), file_) == lines.size() && std::fflush(file_) == 0;
  if (!ok_)
    std::fprintf(stderr, "morbane: cannot write the record %s: %s\n", Escaped(path_).c_str(),
                 std::strerror(errno));
}

double SteadyMilliseconds() {
  using namespace std::chrono;
  return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

// ---- The recorder ---------------------------------------------------------------------------

// Passes everything on to the game's sink, noting it; keys that come while time is spent are
// held for the next read instead.
class RecordingBackend::Tap final : public InputSink {
 public:
  // Hands `input` to the game now, or holds it for the next read.
  void Take(Input input) {
    if (spending_) {
      recorder_.held_.push_back(std::move(input));
      return;
    }
    recorder_.read_.inputs.push_back(input);
    Hand(input, sink_);
  }
  static void Hand(Input& input, InputSink& sink) {
    if (input.kind == Input::Kind::kPointer)
      sink.PressPointer(input.x, input.y);
    else
      sink.PushKey(std::move(input.key));
  }

  Tap(RecordingBackend& recorder, InputSink& sink, bool spending)
      : recorder_(recorder), sink_(sink), spending_(spending) {}
  void PushKey(std::string character) override {
    if (character.empty()) return;
    Take({Input::Kind::kKey, std::move(character)});
  }
  void PressPointer(int x, int y) override { Take({Input::Kind::kPointer, "", x, y}); }
  void PressStop() override {
    if (spending_)
      recorder_.stop_while_spending_ = true;
    else
      recorder_.read_.inputs.push_back({Input::Kind::kStop, "", 0, 0});
    sink_.PressStop();
  }

 private:
  RecordingBackend& recorder_;
  InputSink& sink_;
  bool spending_;
};

RecordingBackend::RecordingBackend(Backend& inner, ScriptOut& out, std::function<double()> real_ms)
    : inner_(inner), out_(out), real_ms_(std::move(real_ms)) {
  const long start = ShownSecond(inner_.SecondsOfDay());
  clock_base_ = static_cast<double>(start);
  pending_ =
      "# MORBANE: a run recorded in the window (morbane --record). Play it again with\n"
      "# morbane --headless FILE, or in the window with morbane --replay FILE.\n";
  read_.before.push_back(ScriptClockLine(start));
}

double RecordingBackend::DriverClock() const {
  // The driver's own arithmetic, so that the time comes out the same to the last bit.
  return ScriptSecondsOfDay(clock_base_, clock_set_ms_, virtual_ms_);
}

std::string RecordingBackend::LinesOf(const std::vector<Input>& inputs) {
  ScriptWriter lines;
  for (const Input& input : inputs) {
    if (input.kind == Input::Kind::kStop)
      lines.Stop();
    else if (input.kind == Input::Kind::kPointer)
      lines.Click(input.x, input.y);
    else
      lines.Key(input.key);
  }
  return lines.Take();
}

void RecordingBackend::FinishRead() {
  Read& read = read_;
  if (read.waiting) return;  // nothing came; it is written when the wait ends with input
  const bool empty = read.started && read.inputs.empty();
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
  pending_ += LinesOf(read.inputs);
}

void RecordingBackend::IdleLines(std::int64_t count) {
  ScriptWriter lines;
  lines.Idle(count);
  pending_ += lines.Take();
}

void RecordingBackend::Flush() {
  if (pending_.empty()) return;
  out_.Write(pending_);
  pending_.clear();
}

void RecordingBackend::BeginRead(bool wait) {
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

void RecordingBackend::GatherInput(InputSink& sink, bool wait) {
  BeginRead(wait);
  after_empty_read_ = false;
  // A STOP press that came while time was spent reached the game at once; should the game
  // read again all the same, the driver hands it over here.
  if (stop_while_spending_) {
    stop_while_spending_ = false;
    read_.inputs.push_back({Input::Kind::kStop, "", 0, 0});
  }
  // Keys that came while time was spent, in the order they came.
  for (Input& input : held_) {
    read_.inputs.push_back(input);
    Tap::Hand(input, sink);
  }
  held_.clear();
  Tap tap(*this, sink, false);
  in_read_ = true;
  inner_.GatherInput(tap, wait && read_.inputs.empty());
  in_read_ = false;
  if (read_.inputs.empty()) {
    after_empty_read_ = !wait;
    return;
  }
  if (read_.waiting) {
    const double waited = real_ms_() - read_.wait_began;
    read_.pace = waited >= 1 ? static_cast<std::int64_t>(std::llround(waited)) : 0;
    read_.waiting = false;
  }
}

void RecordingBackend::SpendTime(double ms, InputSink& sink) {
  Spend(ms, sink, false);
}

void RecordingBackend::SpendIdleTime(double ms, InputSink& sink) {
  Spend(ms, sink, true);
}

void RecordingBackend::Spend(double ms, InputSink& sink, bool idle) {
  // The driver spends the same virtual time for both.
  if (ms > 0) virtual_ms_ += ms;
  spending_for_poll_ = std::exchange(after_empty_read_, false);
  Tap tap(*this, sink, true);
  if (idle)
    inner_.SpendIdleTime(ms, tap);
  else
    inner_.SpendTime(ms, tap);
  spending_for_poll_ = false;
}

double RecordingBackend::SecondsOfDay() {
  const double real = inner_.SecondsOfDay();
  const long shown = ShownSecond(real);
  if (ShownSecond(DriverClock()) == shown) {
    anchor_fixed_ = true;
    return real;
  }
  if (!anchor_fixed_) {
    // A clock line at the open read: the driver's time there, plus the virtual time spent
    // since, shows the same second as this reading.
    const double since = (virtual_ms_ - read_.virtual_ms) / 1000.0;
    const double saved_base = clock_base_, saved_set = clock_set_ms_;
    const long first = static_cast<long>(std::ceil(static_cast<double>(shown) - 0.5 - since));
    for (const long candidate : {first, first - 1, first + 1}) {
      const long second = ((candidate % 86400) + 86400) % 86400;
      clock_base_ = static_cast<double>(second);
      clock_set_ms_ = read_.virtual_ms;
      if (ShownSecond(DriverClock()) == shown) {
        // A clock line already there gives way to this one.
        std::erase_if(read_.before,
                      [](const std::string& line) { return line.rfind("clock ", 0) == 0; });
        read_.before.push_back(ScriptClockLine(second));
        anchor_fixed_ = true;
        return real;
      }
    }
    clock_base_ = saved_base;
    clock_set_ms_ = saved_set;
  }
  // The driver cannot show this second here: the game gets the time the driver will give.
  anchor_fixed_ = true;
  return DriverClock();
}

void RecordingBackend::NoteScreenSaved(const std::string& name) {
  // During a read, and while the time of a poll that found nothing is spent, the screen is
  // the one the driver shows at that read; in any other pause it has changed since the read.
  if (in_read_ || spending_for_poll_)
    read_.before.push_back("# shot " + name);
  else
    read_.before.push_back("# " + name +
                           " was saved in a pause, which no read of the script shows");
}

void RecordingBackend::ProgramEnded(int status) {
  if (stop_while_spending_) {
    // The STOP press acted at once; the driver hands it over at the next read, and a Return
    // ends that read should the game be waiting for a key or a line there.
    BeginRead(false);
    read_.inputs.push_back({Input::Kind::kStop, "", 0, 0});
    read_.inputs.push_back({Input::Kind::kKey, "\r", 0, 0});
    stop_while_spending_ = false;
  }
  read_.waiting = false;
  FinishRead();
  IdleLines(idle_);
  idle_ = 0;
  pending_ += "# the run ended here, with exit status " + std::to_string(status) + "\n";
  Flush();
  inner_.ProgramEnded(status);
}

}  // namespace morbane
