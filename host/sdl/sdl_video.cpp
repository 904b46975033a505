// Starting SDL's video, opening the window and choosing its renderer.
#include "host/sdl/sdl_video.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "console/screen_model.h"
#include "host/base/escape.h"
#include "host/base/icon.h"
#include "host/driver/frame_trace.h"
#include "host/sdl/window_geometry.h"
#include "host/sdl/x11_errors.h"

namespace morbane {
namespace {

// The smallest the player may make the window; below the screen's size it is shrunk to fit.
constexpr int kSmallestWidth = kScreenWidth / 4;
constexpr int kSmallestHeight = kScreenHeight / 4;

constexpr const char* kNoDisplay =
    "morbane: cannot open the window: no display (DISPLAY is not set)\n";

bool CannotOpen(const char* what) {
  std::fprintf(stderr, "morbane: cannot open the window: %s: %s\n", what, SDL_GetError());
  return false;
}

bool IsSet(const char* variable) {
  const char* value = std::getenv(variable);
  return value != nullptr && *value != '\0';
}

// Drivers that run without showing anything: the player would face a game that is not there.
bool ShowsNothing(std::string_view driver) {
  return driver == "offscreen" || driver == "dummy" || driver == "evdev";
}

// The whole scale the window starts at, for a window `height` rows high at a scale of one.
int WindowScale(int requested, int height) {
  SDL_Rect usable{};
  if (requested <= 0 && SDL_GetDisplayUsableBounds(0, &usable) != 0) return 1;
  return StartScale(requested, usable.w, usable.h, height);
}

// Whether the machine has a graphics processor of its own that a renderer could use: a device
// of the kernel's display drivers (or the proprietary NVIDIA driver's), and OpenGL not forced
// to draw in software.
bool MayHaveGpu() {
  const char* forced = std::getenv("LIBGL_ALWAYS_SOFTWARE");
  if (forced != nullptr && *forced != '\0' && std::string_view(forced) != "0") return false;
  std::error_code ignored;
  for (const char* device : {"/dev/dri", "/dev/nvidiactl"})
    if (std::filesystem::exists(device, ignored)) return true;
  return false;
}

// Whether `renderer` draws through OpenGL in software (Mesa's llvmpipe, softpipe, swrast), which
// costs more than drawing into the window's image.
bool DrawsInSoftware(SDL_Renderer* renderer) {
  SDL_RendererInfo info{};
  if (SDL_GetRendererInfo(renderer, &info) != 0) return true;
  if ((info.flags & SDL_RENDERER_SOFTWARE) != 0) return true;
  const std::string_view name = info.name != nullptr ? info.name : "";
  if (name.rfind("opengl", 0) != 0) return false;  // opengl, opengles2: ask OpenGL
  using GetString = const unsigned char* (*)(unsigned);
  constexpr unsigned kGlRenderer = 0x1F01;
  const auto get_string = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  const unsigned char* what = get_string != nullptr ? get_string(kGlRenderer) : nullptr;
  if (what == nullptr) return true;
  const std::string_view gl = reinterpret_cast<const char*>(what);
  for (const char* soft : {"llvmpipe", "softpipe", "swrast", "Software Rasterizer"})
    if (gl.find(soft) != std::string_view::npos) return true;
  return false;
}

// The renderer: none (the window's own image, drawn in software) when the player chose
// SDL_RENDER_DRIVER=software or the machine has no graphics processor to speak of; otherwise
// an accelerated renderer, unless it turns out to draw in software all the same. A renderer the
// player chose by SDL_RENDER_DRIVER is taken as it comes. False when none can be had.
bool ChooseRenderer(Video& video) {
  const char* chosen = std::getenv("SDL_RENDER_DRIVER");
  if (chosen != nullptr && *chosen != '\0') {
    if (std::string_view(chosen) == "software") return true;
    video.renderer = SDL_CreateRenderer(video.window, -1, 0);
  } else if (MayHaveGpu()) {
    video.renderer = SDL_CreateRenderer(video.window, -1, SDL_RENDERER_ACCELERATED);
    if (video.renderer != nullptr && DrawsInSoftware(video.renderer)) {
      SDL_DestroyRenderer(video.renderer);
      video.renderer = nullptr;
    }
    if (video.renderer == nullptr) return true;
  } else {
    return true;
  }
  if (video.renderer == nullptr) return false;
  video.texture = SDL_CreateTexture(video.renderer, SDL_PIXELFORMAT_RGB888,
                                    SDL_TEXTUREACCESS_STREAMING, kScreenWidth, kScreenHeight);
  return video.texture != nullptr;
}

// The game's own stone as the window's icon, the same picture as the installed icon, so that it
// shows also when the game is not installed.
void ShowIcon(SDL_Window* window) {
  constexpr int kIconSize = 64;
  std::vector<Argb> pixels = IconPixels(kIconSize);
  SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(pixels.data(), kIconSize, kIconSize, 32,
                                                         kIconSize * static_cast<int>(sizeof(Argb)),
                                                         SDL_PIXELFORMAT_ARGB8888);
  if (icon == nullptr) return;  // the desktop's own icon then
  SDL_SetWindowIcon(window, icon);
  SDL_FreeSurface(icon);
}

}  // namespace

Video::~Video() {
  if (frame != nullptr) SDL_FreeSurface(frame);
  if (texture != nullptr) SDL_DestroyTexture(texture);
  if (renderer != nullptr) SDL_DestroyRenderer(renderer);
  if (window != nullptr) SDL_DestroyWindow(window);
}

bool StartVideo() {
  const bool chosen = IsSet("SDL_VIDEODRIVER");
#ifdef _WIN32
  // Windows has its one video driver and no display to name.
  const char* display = "(the desktop)";
#else
  SDL_version version;
  SDL_GetVersion(&version);
  // A list of drivers to try is understood from SDL 2.0.22 on.
  if (!chosen &&
      SDL_VERSIONNUM(version.major, version.minor, version.patch) >= SDL_VERSIONNUM(2, 0, 22)) {
    // Wayland is left out when it cannot be reached, which also spares the player its
    // complaint about XDG_RUNTIME_DIR.
    const bool wayland = IsSet("WAYLAND_DISPLAY") || IsSet("XDG_RUNTIME_DIR");
    SDL_SetHint(SDL_HINT_VIDEODRIVER, wayland ? "x11,wayland,KMSDRM" : "x11,KMSDRM");
  }
  const char* display = IsSet("DISPLAY") ? std::getenv("DISPLAY") : std::getenv("WAYLAND_DISPLAY");
  // Before SDL's video starts, so that SDL keeps the handler as the one it goes back to when it
  // closes its connections to the display, which is when a late wake-up's error arrives.
  PassOverLateWakeUps();
#endif
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    if (chosen || display != nullptr)
      std::fprintf(stderr, "morbane: cannot open the window on display %s: %s\n",
                   display != nullptr ? Escaped(display).c_str() : "(none)", SDL_GetError());
    else
      std::fputs(kNoDisplay, stderr);
    return false;
  }
  NoteStart("sdl");
  if (!chosen && ShowsNothing(SDL_GetCurrentVideoDriver())) {
    std::fputs(kNoDisplay, stderr);
    SDL_Quit();
    return false;
  }
  return true;
}

bool OpenWindow(const WindowOptions& options, Video& video) {
  // The status line under the screen makes the window taller by its row.
  const int height = kScreenHeight + (options.status_line ? kStatusLineHeight : 0);
  const int scale = WindowScale(options.scale, height);
  // A high-DPI display draws the picture in its own pixels, where the platform offers them.
  const Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI |
                       (options.fullscreen ? Uint32{SDL_WINDOW_FULLSCREEN_DESKTOP} : Uint32{0});
  video.window = SDL_CreateWindow("MORBANE", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                  kScreenWidth * scale, height * scale, flags);
  if (video.window == nullptr) return CannotOpen("no window");
  NoteStart("window");
  SDL_SetWindowMinimumSize(video.window, kSmallestWidth, kSmallestHeight);
  ShowIcon(video.window);
  NoteStart("icon");
  if (options.fullscreen) SDL_ShowCursor(SDL_DISABLE);
  if (!ChooseRenderer(video))
    return CannotOpen(video.renderer == nullptr ? "no renderer" : "no texture");
  NoteStart("renderer");
  return true;
}

}  // namespace morbane
