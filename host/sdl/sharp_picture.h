// Draws the screen into the window, kept sharp at any size (window_geometry.h): at a whole
// scale with square pixels, then, when the window calls for more, scaled the rest of the way
// with linear filtering from a picture of that whole scale. Through a renderer (a texture of the
// whole scale) or into the window's own image (a surface of the whole scale).
#pragma once

#include <SDL.h>

#include "console/screen_model.h"
#include "host/sdl/sharp_scale.h"
#include "host/sdl/window_geometry.h"

namespace morbane {

class SharpPicture {
 public:
  // `whole_scales_only`: the picture stays at the largest whole scale that fits, black around.
  explicit SharpPicture(bool whole_scales_only) : whole_scales_only_(whole_scales_only) {}
  // Released while the renderer that made the texture is still there.
  ~SharpPicture();
  SharpPicture(const SharpPicture&) = delete;
  SharpPicture& operator=(const SharpPicture&) = delete;

  // Whether the status line is shown, and whether the window is in full screen: where the screen
  // goes depends on both (LayOutScreen).
  void SetStatus(bool shown, bool full_screen) {
    status_ = shown;
    full_screen_ = full_screen;
  }
  // Where the screen and the status line go in an output of `w` x `h` pixels.
  ScreenLayout Layout(int w, int h) const {
    return LayOutScreen(w, h, whole_scales_only_, status_, full_screen_);
  }
  // Where the screen goes in an output of `w` x `h` pixels.
  FitPlacement Place(int w, int h) const { return Layout(w, h).screen; }
  // Whether a picture placed at `fit` is scaled linearly beyond its whole scale; otherwise it is
  // copied with nearest-neighbour pixels.
  bool Smooths(const FitPlacement& fit) const { return fit.Blended() && !whole_scales_only_; }

  // Draws `screen` (640 x 400, nearest-neighbour) through `renderer`, whose output is `w` x `h`
  // pixels and already cleared to black. `changed`: the screen texture has new pixels since the
  // last call.
  void Draw(SDL_Renderer* renderer, SDL_Texture* screen, int w, int h, bool changed);
  // Draws `frame` (the screen, 640 x 400 0xRRGGBB words) into the window's image `out`, for a
  // placement that Smooths: `changed` is the part of the screen that changed since the last
  // call, `again` whether all of `out` is to be drawn, black around the picture. `sent` gets the
  // part of `out` that was drawn (empty for none). False when nothing could be drawn.
  bool DrawInto(SDL_Surface* frame, SDL_Surface* out, const ScreenRect& changed, bool again,
                SDL_Rect* sent);
  // The renderer has lost what its textures held (a lost render target or device).
  void Lost() { stale_ = true; }

 private:
  bool whole_scales_only_;
  bool status_ = false;
  bool full_screen_ = false;
  SDL_Texture* texture_ = nullptr;  // the screen at its whole scale, for the renderer
  SharpScale scale_;                // the window's image of four bytes a pixel, part by part
  SDL_Surface* surface_ = nullptr;  // the screen at its whole scale for other window images
  int whole_ = 0;                   // the scale that texture_ or surface_ holds
  bool stale_ = true;
  bool failed_ = false;  // nothing of the whole scale can be made: the screen is scaled at once
};

}  // namespace morbane
