// The window as a platform of the real-time driver: its clock, its events as key places,
// pointer points and requests, its picture, its bell and its title.
#pragma once

#include <SDL.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "console/screen_model.h"
#include "host/comforts/status_line.h"
#include "host/driver/frame_trace.h"
#include "host/driver/keys.h"
#include "host/driver/real_time.h"
#include "host/sdl/sdl_bell.h"
#include "host/sdl/sdl_video.h"
#include "host/sdl/sharp_picture.h"

namespace morbane {

class SdlWindow final : public RealTimePlatform {
 public:
  // `whole_scales_only`: --integer; `status_line`: the status line is shown at the start. `trace`
  // gets the display's refresh.
  SdlWindow(Video& video, bool whole_scales_only, bool status_line, FrameTrace& trace);
  ~SdlWindow() override;
  SdlWindow(const SdlWindow&) = delete;
  SdlWindow& operator=(const SdlWindow&) = delete;

  double NowMs() override;
  double SecondsOfDay() override;
  void WaitForEvents(double timeout_ms, std::vector<PlatformEvent>& events) override;
  bool EndingAsked() override;
  void Show(const std::vector<Rgb>& picture, const std::vector<ScreenRect>& changed,
            bool again) override;
  bool NeedsShowing() override { return redraw_ || reupload_ || status_dirty_; }
  void Bell() override { bell_.Ring(); }
  void SetTitle(const std::string& title) override;
  void SetStatusLine(const std::vector<std::string>& parts) override;
  // Whether the status line is shown now (F4 switches it).
  bool StatusShown() const { return status_shown_; }
  void CarryOut(HostAction action) override;
  std::optional<std::string> SavePicture(const std::vector<Rgb>& picture) override;
  double FrameMs() override { return frame_ms_; }
  double ShortestSleepMs() override;
  bool RunsStepsAhead() override { return true; }
  void RunEnded(int status, const ScreenModel& screen) override;
  void CopyText(const std::string& text) override;

 private:
  void Translate(const SDL_Event& event, std::vector<PlatformEvent>& events);
  std::optional<PicturePoint> PointerPoint(const SDL_MouseButtonEvent& button);
  void NotePointer(const SDL_Event& event);
  void NoteWindowEvent(const SDL_Event& event);
  void UpdateFrameTime();
  void ToggleFullScreen();
  void ShowWithRenderer(const std::vector<Rgb>& picture, const ScreenRect& changed);
  void ShowInWindowImage(const ScreenRect& changed);
  ScreenLayout Layout(int w, int h);
  bool DrawStatus(const ScreenLayout& layout);
  void ShowStatusInWindowImage(SDL_Surface* out, const ScreenLayout& layout, bool update);

  Video& video_;
  SharpPicture picture_;  // released before the renderer, which goes with video_
  FrameTrace& trace_;
  BellPlayer bell_;
  std::vector<Rgb> frame_pixels_;  // what `video_.frame` shows, in the window's own image
  double frame_ms_ = 1000.0 / 60;
  bool reupload_ = true;
  bool redraw_ = true;
  bool shown_once_ = false;
  const SDL_Surface* shown_surface_ = nullptr;
  int shown_w_ = 0, shown_h_ = 0;
  std::chrono::steady_clock::time_point last_pump_{};
  // The status line: its parts, whether it is shown, and its picture at the scale of one.
  std::vector<std::string> status_parts_;
  bool status_shown_;
  bool status_dirty_ = true;
  std::vector<Rgb> status_pixels_;
  int status_w_ = 0, status_h_ = 0;
  bool status_stacked_ = false;
  SDL_Texture* status_texture_ = nullptr;
  int status_texture_w_ = 0, status_texture_h_ = 0;
};

}  // namespace morbane
