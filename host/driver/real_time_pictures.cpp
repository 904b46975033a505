// The real-time driver's pictures: their cadence, the overlay and the panel of the comfort keys
// over them, and pictures of the screen.
#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "host/comforts/key_panel.h"
#include "host/driver/keys.h"
#include "host/driver/real_time.h"

namespace morbane {
namespace {

// Steps that run ahead hold a picture back only while its time is this far off: a timer's
// waking is no finer.
constexpr double kOnTimeMs = 1;

}  // namespace

void RealTimeDriver::CallIn() {
  // A key or STOP press delivered at an earlier call is answered by the picture of this one.
  for (RunObserver* observer : observers_) observer->CalledIn();
  if (answer_owed_) cadence_.KeyDelivered();
  answer_owed_ = false;
  ShowTitle(false);
}

bool RealTimeDriver::Dirty() const {
  return show_whole_ || platform_.NeedsShowing() || screen_->Revision() != shown_revision_;
}

void RealTimeDriver::OweAnswer() {
  answer_owed_ = true;
  if (last_read_due_ms_ >= platform_.NowMs()) answer_now_ = true;
}

bool RealTimeDriver::Answering() const {
  return answer_now_ && cadence_.answer_pending();
}

bool RealTimeDriver::HeldBack(double now_ms) const {
  // The answer to a key that came while the game ran ahead goes at once; one to a key that
  // waited for the game to read it, at the time of that read.
  return pacer_.runs_ahead() && !Answering() && pacer_.AheadMs(now_ms) >= kOnTimeMs;
}

double RealTimeDriver::PictureWaitMs(double now_ms) const {
  const double wait = cadence_.WaitMs(now_ms);
  return HeldBack(now_ms) ? std::max(wait, pacer_.AheadMs(now_ms)) : wait;
}

void RealTimeDriver::PresentIfDue() {
  if (!Dirty()) return;  // most calls, read without the clock
  const double now = platform_.NowMs();
  if (cadence_.Due(true, now) && !HeldBack(now)) Present();
}

void RealTimeDriver::Present() {
  // The refreshes are counted from the start of a picture, so that its cost does not slow the
  // pace; the display may have changed its refresh since.
  const double now = platform_.NowMs();
  cadence_.SetFrame(platform_.FrameMs());
  pacer_.set_shortest_sleep_ms(platform_.ShortestSleepMs());
  // The steps that ran ahead of a key's answer, shown now, count as taking no time: what the
  // game counts after the answer is counted from it.
  if (pacer_.runs_ahead() && cadence_.answer_pending() && pacer_.AheadMs(now) > 0) pacer_.Restart();
  cadence_.Presented(now);
  screen_->TakeChanged(changed_);
  if (show_whole_) changed_.assign(1, kWholeScreen);
  for (const ScreenRect& part : changed_) screen_->Compose(pixels_, part);
  shown_revision_ = screen_->Revision();
  const bool again = show_whole_;
  show_whole_ = false;
  if (overlay_ || key_panel_) {
    // The overlay and the panel may cover any part: the picture is sent whole.
    shown_ = pixels_;
    if (overlay_) overlay_(shown_);
    // The clear view is the one overlay: with it the panel's text is strong too.
    if (key_panel_) DrawKeyPanel(PanelLines(), shown_, overlay_ != nullptr);
    platform_.Show(shown_, {kWholeScreen}, again);
  } else {
    platform_.Show(pixels_, changed_, again);
  }
  for (RunObserver* observer : observers_) observer->Shown(shown_revision_, !changed_.empty());
}

const std::vector<Rgb>& RealTimeDriver::ShownPicture() const {
  return overlay_ || key_panel_ ? shown_ : pixels_;
}

void RealTimeDriver::SaveScreen() {
  // What the player sees now, so that the screen model's last change is in it too; the key
  // panel lies over the screen, not on it.
  if (Dirty()) Present();
  std::vector<Rgb> screen;
  if (key_panel_) {
    screen = pixels_;
    if (overlay_) overlay_(screen);
  }
  if (const std::optional<std::string> name =
          platform_.SavePicture(key_panel_ ? screen : ShownPicture()))
    for (RunObserver* observer : observers_) observer->ScreenSaved(*name);
}

// ---- The panel of the comfort keys ----------------------------------------------------------

std::vector<KeyPanelLine> RealTimeDriver::PanelLines() const {
  std::vector<KeyPanelLine> lines = KeyPanelLines();
  if (panel_note_)
    if (KeyPanelLine note = panel_note_(); !note.keys.empty()) lines.push_back(std::move(note));
  return lines;
}

bool RealTimeDriver::KeyPanelTakes(const PlatformEvent& event) {
  // Any key but those of a picture of the screen closes the panel of the comfort keys and does
  // nothing else; so does a press of the pointer. The text that a key sends after its press goes
  // with it.
  using Kind = PlatformEvent::Kind;
  const bool took_key = std::exchange(panel_took_key_, false);
  if (event.kind == Kind::kText) return took_key;
  if (!key_panel_) return false;
  switch (event.kind) {
    case Kind::kKey:
      // A picture of the screen may be taken with the panel up: the screen's, without it.
      if (event.press.place == KeyPlace::kPrintScreen || event.press.place == KeyPlace::kF12)
        return false;
      panel_took_key_ = true;
      // A modifier alone, or the key held from before, leaves the panel.
      if (event.press.place != KeyPlace::kModifier && !event.press.repeat) ShowKeyPanel(false);
      return true;
    case Kind::kPointer:
      ShowKeyPanel(false);
      return true;
    case Kind::kStop:
    case Kind::kQuit:
      // STOP and the close button do what they do, with the game's screen in view.
      ShowKeyPanel(false);
      return false;
    case Kind::kText:
    case Kind::kOther:
      break;
  }
  return false;
}

void RealTimeDriver::ShowKeyPanel(bool shown) {
  // The panel answers its key: it is shown, or taken away, at once.
  key_panel_ = shown;
  show_whole_ = true;
  cadence_.KeyDelivered();
}

}  // namespace morbane
