// The window as a platform of the real-time driver.
#include "host/sdl/sdl_window.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "host/base/final_text.h"
#include "host/base/platform.h"
#include "host/base/save_screen.h"
#include "host/sdl/sdl_keys.h"
#include "host/sdl/sdl_signals.h"
#include "host/sdl/window_geometry.h"

namespace morbane {
namespace {

using Clock = std::chrono::steady_clock;

// A busy wait's steps run ahead of their time up to this far, then sleep until it (see Pacer),
// and a picture they change waits for its time: waking up is what costs a waiting game its
// processor time, and so a pause wakes the window about once a picture (the flash's shades are
// 80 ms apart) or ten times a second. A key or a STOP press ends a sleep at once.
constexpr double kLongestRunAheadMs = 100.0;
// Asking the display server costs time and an idle game polls a thousand times a second, so the
// server is asked at most this often; events already fetched are delivered at once.
constexpr auto kPumpInterval = std::chrono::milliseconds(1);

// A wait of `ms` as SDL takes it: whole milliseconds, at least 1, rounded up.
int WaitMs(double ms) {
  return static_cast<int>(std::clamp(std::ceil(ms), 1.0, 86400e3));
}

}  // namespace

SdlWindow::SdlWindow(Video& video, bool whole_scales_only, bool status_line, FrameTrace& trace)
    : video_(video),
      picture_(whole_scales_only),
      trace_(trace),
      frame_pixels_(kScreenWidth * kScreenHeight, 0),
      status_shown_(status_line) {
  if (video_.renderer == nullptr)
    video_.frame = SDL_CreateRGBSurfaceWithFormatFrom(
        frame_pixels_.data(), kScreenWidth, kScreenHeight, 32,
        kScreenWidth * static_cast<int>(sizeof(Rgb)), SDL_PIXELFORMAT_RGB888);
  UpdateFrameTime();
}

SdlWindow::~SdlWindow() {
  if (status_texture_ != nullptr) SDL_DestroyTexture(status_texture_);
}

double SdlWindow::NowMs() {
  return std::chrono::duration<double, std::milli>(Clock::now().time_since_epoch()).count();
}

double SdlWindow::SecondsOfDay() {
  return LocalSecondsOfDay();
}

bool SdlWindow::EndingAsked() {
  return morbane::EndingAsked();
}

double SdlWindow::ShortestSleepMs() {
  return kLongestRunAheadMs;
}

void SdlWindow::WaitForEvents(double timeout_ms, std::vector<PlatformEvent>& events) {
  bell_.Tend();
  SDL_Event event;
  if (timeout_ms != 0) {
    const bool woken = (timeout_ms < 0 ? SDL_WaitEvent(&event)
                                       : SDL_WaitEventTimeout(&event, WaitMs(timeout_ms))) != 0;
    last_pump_ = Clock::now();
    if (!woken) return;
    Translate(event, events);
  } else if (const auto now = Clock::now(); now - last_pump_ >= kPumpInterval) {
    SDL_PumpEvents();
    last_pump_ = now;
  }
  while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0)
    Translate(event, events);
}

void SdlWindow::Translate(const SDL_Event& event, std::vector<PlatformEvent>& events) {
  using Kind = PlatformEvent::Kind;
  if (event.type == kWakeEvent) return;  // the driver asks EndingAsked
  // The close button and SIGINT are the STOP key (one click of the close button brings a
  // window event and a quit event).
  PlatformEvent out;
  if (event.type == SDL_QUIT) {
    out.kind = Kind::kQuit;
    events.push_back(std::move(out));
    return;
  }
  if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE) {
    out.kind = Kind::kStop;
    events.push_back(std::move(out));
    return;
  }
  NoteWindowEvent(event);
  NotePointer(event);
  if (event.type == SDL_MOUSEBUTTONDOWN) {
    if (const std::optional<PicturePoint> point = PointerPoint(event.button)) {
      out.kind = Kind::kPointer;
      out.point = *point;
    }
  } else if (event.type == SDL_KEYDOWN) {
    out.kind = Kind::kKey;
    out.press = PressOf(event.key);
  } else if (event.type == SDL_TEXTINPUT) {
    out.kind = Kind::kText;
    out.text = event.text.text;
  }
  events.push_back(std::move(out));
}

// A press of the left button, or of a finger (which SDL gives as the left button), on the
// picture pixel under it; a press on the black border around the picture is none.
std::optional<PicturePoint> SdlWindow::PointerPoint(const SDL_MouseButtonEvent& button) {
  if (button.button != SDL_BUTTON_LEFT) return std::nullopt;
  int w = 0, h = 0, out_w = 0, out_h = 0;
  SDL_GetWindowSize(video_.window, &w, &h);
  // The pixels the picture is drawn on, where Show places it: more than the window's points on
  // a high-DPI display.
  if (video_.renderer != nullptr) {
    SDL_GetRendererOutputSize(video_.renderer, &out_w, &out_h);
  } else if (const SDL_Surface* out = SDL_GetWindowSurface(video_.window)) {
    out_w = out->w;
    out_h = out->h;
  }
  if (out_w <= 0 || out_h <= 0) return std::nullopt;
  const PixelPoint at = WindowToOutput(button.x, button.y, w, h, out_w, out_h);
  const std::optional<PixelPoint> point =
      ScreenPixelAt(Layout(out_w, out_h).screen.place, at.x, at.y);
  if (!point) return std::nullopt;
  return PicturePoint{point->x, point->y};
}

// Full screen hides the mouse pointer while the keys play; moving the mouse shows it, and a key
// hides it again.
void SdlWindow::NotePointer(const SDL_Event& event) {
  if ((SDL_GetWindowFlags(video_.window) & SDL_WINDOW_FULLSCREEN) == 0) return;
  const bool moved =
      (event.type == SDL_MOUSEMOTION && (event.motion.xrel != 0 || event.motion.yrel != 0)) ||
      event.type == SDL_MOUSEBUTTONDOWN;
  if (moved) SDL_ShowCursor(SDL_ENABLE);
  if (event.type == SDL_KEYDOWN) SDL_ShowCursor(SDL_DISABLE);
}

void SdlWindow::NoteWindowEvent(const SDL_Event& event) {
  if (event.type == SDL_RENDER_TARGETS_RESET || event.type == SDL_RENDER_DEVICE_RESET) {
    redraw_ = true;
    reupload_ = true;
    picture_.Lost();
  }
  if (event.type != SDL_WINDOWEVENT) return;
  switch (event.window.event) {
    case SDL_WINDOWEVENT_DISPLAY_CHANGED:
      UpdateFrameTime();
      [[fallthrough]];
    case SDL_WINDOWEVENT_SHOWN:
    case SDL_WINDOWEVENT_EXPOSED:
    case SDL_WINDOWEVENT_SIZE_CHANGED:
    case SDL_WINDOWEVENT_RESTORED:
      redraw_ = true;
      break;
    default:
      break;
  }
}

void SdlWindow::UpdateFrameTime() {
  SDL_DisplayMode mode{};
  int hz = 60;
  if (SDL_GetWindowDisplayMode(video_.window, &mode) == 0 && mode.refresh_rate > 0)
    hz = mode.refresh_rate;
  frame_ms_ = 1000.0 / hz;
  trace_.Refresh(1000.0 / hz);
}

void SdlWindow::SetTitle(const std::string& title) {
  SDL_SetWindowTitle(video_.window, title.c_str());
}

void SdlWindow::CarryOut(HostAction action) {
  if (action == HostAction::kFullScreen) ToggleFullScreen();
  if (action == HostAction::kStatusLine) {
    // The screen takes the room back, or gives it up: the whole window is drawn again.
    status_shown_ = !status_shown_;
    redraw_ = true;
  }
}

void SdlWindow::SetStatusLine(const std::vector<std::string>& parts) {
  if (parts == status_parts_) return;
  status_parts_ = parts;
  status_dirty_ = true;
}

ScreenLayout SdlWindow::Layout(int w, int h) {
  picture_.SetStatus(status_shown_,
                     (SDL_GetWindowFlags(video_.window) & SDL_WINDOW_FULLSCREEN) != 0);
  return picture_.Layout(w, h);
}

// Draws the status line's picture at the scale of one for its place in `layout`: false when it
// has none.
bool SdlWindow::DrawStatus(const ScreenLayout& layout) {
  const PictureRect& place = layout.status;
  if (place.w <= 0 || place.h <= 0) return false;
  const int scale = std::max(1, layout.status_scale);
  const int w = std::max(1, place.w / scale);
  const int h = std::max(1, place.h / scale);
  if (status_dirty_ || w != status_w_ || h != status_h_ || layout.stacked != status_stacked_) {
    DrawStatusLine(status_parts_, layout.stacked, w, h, status_pixels_);
    status_w_ = w;
    status_h_ = h;
    status_stacked_ = layout.stacked;
  }
  return true;
}

void SdlWindow::ShowStatusInWindowImage(SDL_Surface* out, const ScreenLayout& layout, bool update) {
  if (!DrawStatus(layout)) return;
  SDL_Surface* line = SDL_CreateRGBSurfaceWithFormatFrom(
      status_pixels_.data(), status_w_, status_h_, 32, status_w_ * static_cast<int>(sizeof(Rgb)),
      SDL_PIXELFORMAT_RGB888);
  if (line == nullptr) return;
  SDL_Rect target{layout.status.x, layout.status.y, layout.status.w, layout.status.h};
  SDL_BlitScaled(line, nullptr, out, &target);
  SDL_FreeSurface(line);
  if (update) SDL_UpdateWindowSurfaceRects(video_.window, &target, 1);
}

// Desktop full screen, so that the display's mode stays as it is; SDL gives the window back its
// size when full screen is left. The mouse pointer is hidden until the mouse is used.
void SdlWindow::ToggleFullScreen() {
  const bool full = (SDL_GetWindowFlags(video_.window) & SDL_WINDOW_FULLSCREEN) != 0;
  if (SDL_SetWindowFullscreen(video_.window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) {
    std::fprintf(stderr, "morbane: cannot %s full screen: %s\n", full ? "leave" : "enter",
                 SDL_GetError());
    return;
  }
  SDL_ShowCursor(full ? SDL_ENABLE : SDL_DISABLE);
  redraw_ = true;
}

std::optional<std::string> SdlWindow::SavePicture(const std::vector<Rgb>& picture) {
  return SaveScreenPicture(picture);
}

void SdlWindow::RunEnded(int /*status*/, const ScreenModel& screen) {
  WriteFinalText(screen, stdout);
}

void SdlWindow::Show(const std::vector<Rgb>& picture, const std::vector<ScreenRect>& shown,
                     bool again) {
  // The window updates the box around the changed parts.
  const bool first = !shown_once_;
  if (first) NoteStart("show");
  ScreenRect changed = reupload_ ? kWholeScreen : BoundingBox(shown);
  redraw_ = redraw_ || again;
  reupload_ = false;
  if (video_.renderer != nullptr) {
    ShowWithRenderer(picture, changed);
  } else {
    for (int y = changed.y; y < changed.y + changed.h; ++y)
      std::memcpy(&frame_pixels_[y * kScreenWidth + changed.x],
                  &picture[y * kScreenWidth + changed.x], changed.w * sizeof(Rgb));
    ShowInWindowImage(changed);
  }
  redraw_ = false;
  status_dirty_ = false;
  if (first) NoteStart("shown");
  shown_once_ = true;
}

void SdlWindow::ShowWithRenderer(const std::vector<Rgb>& picture, const ScreenRect& changed) {
  if (!changed.Empty()) {
    const SDL_Rect area{changed.x, changed.y, changed.w, changed.h};
    // The picture's 0xRRGGBB words are the texture's own layout.
    SDL_UpdateTexture(video_.texture, &area, &picture[changed.y * kScreenWidth + changed.x],
                      kScreenWidth * static_cast<int>(sizeof(Rgb)));
  }
  // Black around the screen, which fills the window kept sharp (or sits at the largest whole
  // scale that fits), in the pixels of the drawable.
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(video_.renderer, &w, &h);
  SDL_SetRenderDrawColor(video_.renderer, 0, 0, 0, 255);
  SDL_RenderClear(video_.renderer);
  const ScreenLayout layout = Layout(w, h);
  picture_.Draw(video_.renderer, video_.texture, w, h, !changed.Empty());
  if (DrawStatus(layout)) {
    if (status_texture_ == nullptr || status_texture_w_ != status_w_ ||
        status_texture_h_ != status_h_) {
      if (status_texture_ != nullptr) SDL_DestroyTexture(status_texture_);
      status_texture_ = SDL_CreateTexture(video_.renderer, SDL_PIXELFORMAT_RGB888,
                                          SDL_TEXTUREACCESS_STREAMING, status_w_, status_h_);
      status_texture_w_ = status_w_;
      status_texture_h_ = status_h_;
      status_dirty_ = true;
    }
    if (status_texture_ != nullptr) {
      if (status_dirty_)
        SDL_UpdateTexture(status_texture_, nullptr, status_pixels_.data(),
                          status_w_ * static_cast<int>(sizeof(Rgb)));
      const SDL_Rect target{layout.status.x, layout.status.y, layout.status.w, layout.status.h};
      SDL_RenderCopy(video_.renderer, status_texture_, nullptr, &target);
    }
  }
  SDL_RenderPresent(video_.renderer);
}

// Copies the changed part, scaled, into the window's image and sends that part alone to the
// display; the whole window when it has to be drawn again or the scale is not a whole one.
// A picture beyond its whole scale is drawn sharp (SharpPicture) and sent whole.
void SdlWindow::ShowInWindowImage(const ScreenRect& changed) {
  SDL_Surface* out = SDL_GetWindowSurface(video_.window);
  if (out == nullptr || video_.frame == nullptr) return;
  const ScreenLayout layout = Layout(out->w, out->h);
  const FitPlacement fit = layout.screen;
  const PictureRect place = fit.place;
  const int scale = place.w / kScreenWidth;
  const bool whole_scale =
      scale >= 1 && place.w == kScreenWidth * scale && place.h == kScreenHeight * scale;
  // A new image (the window changed size) holds nothing yet.
  const bool fresh = out != shown_surface_ || out->w != shown_w_ || out->h != shown_h_;
  shown_surface_ = out;
  shown_w_ = out->w;
  shown_h_ = out->h;
  if (picture_.Smooths(fit)) {
    SDL_Rect sent{};
    if (!picture_.DrawInto(video_.frame, out, changed, redraw_ || fresh, &sent)) return;
    if (redraw_ || fresh) {
      ShowStatusInWindowImage(out, layout, false);
      SDL_UpdateWindowSurface(video_.window);
      return;
    }
    if (sent.w > 0 && sent.h > 0) SDL_UpdateWindowSurfaceRects(video_.window, &sent, 1);
    if (status_dirty_) ShowStatusInWindowImage(out, layout, true);
    return;
  }
  if (redraw_ || fresh || !whole_scale) {
    SDL_FillRect(out, nullptr, SDL_MapRGB(out->format, 0, 0, 0));
    SDL_Rect target{place.x, place.y, place.w, place.h};
    SDL_BlitScaled(video_.frame, nullptr, out, &target);
    ShowStatusInWindowImage(out, layout, false);
    SDL_UpdateWindowSurface(video_.window);
    return;
  }
  if (status_dirty_) ShowStatusInWindowImage(out, layout, true);
  if (changed.Empty()) return;
  SDL_Rect source{changed.x, changed.y, changed.w, changed.h};
  SDL_Rect target{place.x + changed.x * scale, place.y + changed.y * scale, changed.w * scale,
                  changed.h * scale};
  if (scale == 1)
    SDL_BlitSurface(video_.frame, &source, out, &target);
  else
    SDL_BlitScaled(video_.frame, &source, out, &target);
  SDL_UpdateWindowSurfaceRects(video_.window, &target, 1);
}

// The day's result goes on the desktop's clipboard, as the player's own copy would.
void SdlWindow::CopyText(const std::string& text) {
  if (SDL_SetClipboardText(text.c_str()) != 0)
    std::fprintf(stderr, "morbane: the result is not copied: %s\n", SDL_GetError());
}

}  // namespace morbane
