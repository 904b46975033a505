// SDL's video: started on a driver that shows a window, the window opened, and what draws into
// it chosen (an accelerated renderer, or the window's own image drawn in software).
#pragma once

#include <SDL.h>

#include "host/cli/options.h"

namespace morbane {

// SDL from SDL_Init to SDL_Quit.
struct SdlSession {
  SdlSession() = default;
  SdlSession(const SdlSession&) = delete;
  SdlSession& operator=(const SdlSession&) = delete;
  ~SdlSession() { SDL_Quit(); }
};

// The window and what draws into it, released in reverse order: either an accelerated renderer
// with its one texture, or (drawing in software) the window's own image, into which the
// screen's picture, `frame`, is copied and scaled (the window makes `frame`).
struct Video {
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* texture = nullptr;
  SDL_Surface* frame = nullptr;

  Video() = default;
  Video(const Video&) = delete;
  Video& operator=(const Video&) = delete;
  ~Video();
};

// Starts SDL's video on a driver that shows a window, unless the player chose one with
// SDL_VIDEODRIVER. Prints why not and returns false when there is none.
bool StartVideo();

// Opens the window as `options` ask, with its icon, and chooses what draws into it. Prints one
// line naming the problem and returns false when that cannot be had.
bool OpenWindow(const WindowOptions& options, Video& video);

}  // namespace morbane
