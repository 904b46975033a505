// The screen drawn sharp at any size: a whole scale first, the rest with linear filtering.
#include "host/sdl/sharp_picture.h"

#include <cstdint>
#include <cstdio>

namespace morbane {
namespace {

SDL_Rect RectOf(const PictureRect& place) {
  return {place.x, place.y, place.w, place.h};
}

void CannotSmooth() {
  std::fprintf(stderr, "morbane: the screen is scaled without smoothing: %s\n", SDL_GetError());
}

}  // namespace

SharpPicture::~SharpPicture() {
  if (texture_ != nullptr) SDL_DestroyTexture(texture_);
  if (surface_ != nullptr) SDL_FreeSurface(surface_);
}

void SharpPicture::Draw(SDL_Renderer* renderer, SDL_Texture* screen, int w, int h, bool changed) {
  const FitPlacement placement = Place(w, h);
  const SDL_Rect target = RectOf(placement.place);
  // Nothing is left to smooth when the placement is exactly the whole scale. failed_ is not
  // cleared again here, so after one failure each later call also takes this direct copy.
  if (!Smooths(placement) || failed_) {
    SDL_RenderCopy(renderer, screen, nullptr, &target);
    return;
  }
  // The texture depends on the whole scale alone, not on the window's exact size: outputs of 1600
  // x 1000 and 1800 x 1125 both use scale 2 and share one texture of 1280 x 800.
  if (texture_ == nullptr || whole_ != placement.whole) {
    if (texture_ != nullptr) SDL_DestroyTexture(texture_);
    whole_ = placement.whole;
    texture_ = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_TARGET,
                                 kScreenWidth * whole_, kScreenHeight * whole_);
    // Either failure still draws this picture straight from the screen texture, so the window is
    // not left black.
    if (texture_ == nullptr || SDL_SetTextureScaleMode(texture_, SDL_ScaleModeLinear) != 0) {
      CannotSmooth();
      if (texture_ != nullptr) SDL_DestroyTexture(texture_);
      texture_ = nullptr;
      failed_ = true;
      SDL_RenderCopy(renderer, screen, nullptr, &target);
      return;
    }
    // A new target texture holds no defined pixels, so it must be filled even when the screen has
    // not changed.
    stale_ = true;
  }
  if (stale_ || changed) {
    // The first stage goes into the texture. The target must be set back to null before the last
    // copy, which would otherwise not reach the window.
    SDL_SetRenderTarget(renderer, texture_);
    SDL_RenderCopy(renderer, screen, nullptr, nullptr);
    SDL_SetRenderTarget(renderer, nullptr);
    stale_ = false;
  }
  SDL_RenderCopy(renderer, texture_, nullptr, &target);
}

bool SharpPicture::DrawInto(SDL_Surface* frame, SDL_Surface* out, const ScreenRect& changed,
                            bool again, SDL_Rect* sent) {
  const FitPlacement placement = Place(out->w, out->h);
  SDL_Rect target = RectOf(placement.place);
  *sent = target;
  // The black border is painted only here; partial draws rely on it still being in the image.
  if (again) SDL_FillRect(out, nullptr, SDL_MapRGB(out->format, 0, 0, 0));
  // A window image of 0xRRGGBB words, as X11 and most others give: only the pixels that blend a
  // changed one are drawn again.
  const Uint32 format = out->format->format;
  // The two formats keep the colours in the same bits and differ in the top byte, which ARGB8888
  // needs at 0xFF to be opaque.
  if (format == SDL_PIXELFORMAT_RGB888 || format == SDL_PIXELFORMAT_ARGB8888) {
    scale_.Resize(placement);
    const PictureRect& place = placement.place;
    const PictureRect area = again ? PictureRect{0, 0, place.w, place.h} : scale_.Touched(changed);
    *sent = {place.x + area.x, place.y + area.y, area.w, area.h};
    if (area.w <= 0 || area.h <= 0) return true;
    if (SDL_MUSTLOCK(out) && SDL_LockSurface(out) != 0) return false;
    // The pixel pointer is read only after the lock, since it may be invalid before. The row
    // offset is in bytes and the column offset in words.
    auto* corner =
        reinterpret_cast<std::uint32_t*>(static_cast<Uint8*>(out->pixels) + place.y * out->pitch) +
        place.x;
    scale_.Draw(static_cast<const Rgb*>(frame->pixels), area, corner, out->pitch / 4,
                format == SDL_PIXELFORMAT_ARGB8888 ? 0xFF000000u : 0u);
    if (SDL_MUSTLOCK(out)) SDL_UnlockSurface(out);
    return true;
  }
  // The surface of the whole scale has the window image's own format, which linear scaling
  // needs.
  if (!failed_ && (surface_ == nullptr || whole_ != placement.whole ||
                   surface_->format->format != out->format->format)) {
    if (surface_ != nullptr) SDL_FreeSurface(surface_);
    whole_ = placement.whole;
    surface_ = SDL_CreateRGBSurfaceWithFormat(0, kScreenWidth * whole_, kScreenHeight * whole_,
                                              out->format->BitsPerPixel, out->format->format);
    if (surface_ == nullptr) {
      CannotSmooth();
      failed_ = true;
    }
    // The new surface is empty, so copying only the changed part would leave the rest of it blank.
    again = true;
  }
  if (failed_) return SDL_BlitScaled(frame, nullptr, out, &target) == 0;
  if (again || stale_) {
    SDL_BlitScaled(frame, nullptr, surface_, nullptr);
    stale_ = false;
  } else if (!changed.Empty()) {
    SDL_Rect source{changed.x, changed.y, changed.w, changed.h};
    // At scale 2 a change at 10, 20 of 8 x 16 pixels lands at 20, 40 with 16 x 32.
    SDL_Rect enlarged{changed.x * whole_, changed.y * whole_, changed.w * whole_,
                      changed.h * whole_};
    SDL_BlitScaled(frame, &source, surface_, &enlarged);
  } else {
    return true;  // nothing new
  }
  // The whole picture is stretched even for a small change, so the part reported as sent stays the
  // full target.
  if (SDL_SoftStretchLinear(surface_, nullptr, out, &target) == 0) return true;
  // A window image of other than four bytes a pixel: square blocks, unevenly sized.
  CannotSmooth();
  failed_ = true;
  return SDL_BlitScaled(frame, nullptr, out, &target) == 0;
}

}  // namespace morbane
