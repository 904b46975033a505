// When the window and the page show a changed picture: one cadence for every platform.
#pragma once

namespace morbane {

// A picture that follows a key (or a STOP press) is shown at the first chance, never held
// back; any other change (the clock line, a step of the flash, the give-up replay) is shown
// at most once a display refresh, so that a game that redraws faster than the display costs
// no more than one picture a refresh. Times are milliseconds on the platform's steady clock.
class PresentCadence {
 public:
  explicit PresentCadence(double frame_ms) : frame_ms_(frame_ms) {}

  // The display's refresh period.
  void SetFrame(double frame_ms) { frame_ms_ = frame_ms; }
  double frame_ms() const { return frame_ms_; }

  // A key or a STOP press has reached the game: the next changed picture is its answer.
  void KeyDelivered() { answer_pending_ = true; }
  // Whether the next changed picture is a key's answer.
  bool answer_pending() const { return answer_pending_; }

  // Whether a picture that has `changed` is to be shown at `now_ms`.
  bool Due(bool changed, double now_ms) const { return changed && WaitMs(now_ms) <= 0; }

  // How long a changed picture waits from `now_ms`: 0 when it may be shown now.
  double WaitMs(double now_ms) const;

  // A picture was shown at `now_ms`.
  void Presented(double now_ms) {
    last_ms_ = now_ms;
    shown_any_ = true;
    answer_pending_ = false;
  }

 private:
  double frame_ms_;
  double last_ms_ = 0;
  bool shown_any_ = false;
  bool answer_pending_ = false;
};

}  // namespace morbane
