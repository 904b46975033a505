// The bare SDL2 program that the window's figures are measured against: a 640 x 400 picture in
// one streaming texture, scaled by whole numbers and presented as the window does, waiting in
// SDL_WaitEvent. A key moves a lamp (the same 4 x 4 boxes as the game's cursor lamp) and the
// whole picture is sent again; F (or --flash) pulses sixteen lamps through the same palette
// steps as the game's completion flash, one step every 80 ms.
//   sdl_baseline [--scale N] [--fullscreen] [--flash]
#include <SDL.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr int kWidth = 640, kHeight = 400;
constexpr Uint32 kStepMs = 80;  // 20 polls of 4 ms

void Box(std::vector<Uint32>& picture, int x1, int y1, int x2, int y2, Uint32 rgb) {
  for (int y = y1; y <= y2; ++y)
    for (int x = x1; x <= x2; ++x) picture[y * kWidth + x] = rgb;
}

// The game's lamp on square (x, y).
void Lamp(std::vector<Uint32>& picture, int x, int y, Uint32 rgb) {
  Box(picture, 102 + 30 * x, 142 + 30 * y, 105 + 30 * x, 145 + 30 * y, rgb);
}

}  // namespace

int main(int argc, char** argv) {
  int scale = 1;
  bool fullscreen = false, flash = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--scale") == 0 && i + 1 < argc) scale = std::atoi(argv[++i]);
    if (std::strcmp(argv[i], "--fullscreen") == 0) fullscreen = true;
    if (std::strcmp(argv[i], "--flash") == 0) flash = true;
  }
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
  SDL_Window* window = SDL_CreateWindow(
      "BASELINE", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kWidth * scale, kHeight * scale,
      SDL_WINDOW_RESIZABLE | (fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0));
  const bool chosen = std::getenv("SDL_RENDER_DRIVER") != nullptr;
  SDL_Renderer* renderer =
      SDL_CreateRenderer(window, -1, chosen ? 0 : Uint32{SDL_RENDERER_SOFTWARE});
  SDL_Texture* texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB888,
                                           SDL_TEXTUREACCESS_STREAMING, kWidth, kHeight);
  if (window == nullptr || renderer == nullptr || texture == nullptr) return 1;

  std::vector<Uint32> picture(kWidth * kHeight, 0xFFFFFF);
  Box(picture, 90, 130, 330, 370, 0x777777);
  int lamp = 2, level = 3, direction = 1;
  Lamp(picture, lamp, 2, 0xFF0000);
  auto present = [&] {
    SDL_UpdateTexture(texture, nullptr, picture.data(), kWidth * 4);
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer, &w, &h);
    const int s = SDL_max(1, SDL_min(w / kWidth, h / kHeight));
    const SDL_Rect target{(w - kWidth * s) / 2, (h - kHeight * s) / 2, kWidth * s, kHeight * s};
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    SDL_RenderCopy(renderer, texture, nullptr, &target);
    SDL_RenderPresent(renderer);
  };
  present();
  Uint32 next_step = SDL_GetTicks() + kStepMs;
  for (;;) {
    SDL_Event event;
    const int timeout = flash ? static_cast<int>(SDL_max(1, int(next_step - SDL_GetTicks()))) : -1;
    const bool woken =
        (timeout < 0 ? SDL_WaitEvent(&event) : SDL_WaitEventTimeout(&event, timeout)) != 0;
    if (woken) {
      if (event.type == SDL_QUIT) break;
      if (event.type == SDL_KEYDOWN && event.key.keysym.sym == SDLK_f) flash = true;
      if (event.type == SDL_KEYDOWN && event.key.keysym.sym != SDLK_f) {
        Lamp(picture, lamp, 2, 0x777777);
        lamp = lamp == 2 ? 3 : 2;
        Lamp(picture, lamp, 2, 0xFF0000);
        present();
      }
      if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_EXPOSED) present();
      if (!flash || SDL_TICKS_PASSED(SDL_GetTicks(), next_step) == SDL_FALSE) continue;
    }
    if (!flash) continue;
    // One palette step: the unlit lamps' green rises and falls by turns.
    level += direction;
    if (level == 15 || level == 3) direction = -direction;
    const Uint32 green = static_cast<Uint32>(level * 17) << 8;
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x)
        if ((x + y) % 4 == 0 && x != lamp) Lamp(picture, x, y, green);
    present();
    next_step += kStepMs;
  }
  SDL_DestroyTexture(texture);
  SDL_DestroyRenderer(renderer);
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}
