// The bell of the window: a short beep on the sound device, played off the game's thread.
#include "host/sdl/sdl_bell.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>

namespace morbane {
namespace {

constexpr int kRate = 48000;
constexpr int kPitch = 2000;        // near the pitch of the original machine's beeper
constexpr int kToneSamples = 4800;  // 100 ms
constexpr int kRampSamples = 96;    // 2 ms at each end, so the beep does not click
// Silence after the tone: the last block is still in the device when the queue runs dry.
constexpr int kTailSamples = 9600;
constexpr std::int16_t kLoudness = 2500;  // quiet

std::vector<std::int16_t> MakeBeep() {
  std::vector<std::int16_t> samples(kToneSamples + kTailSamples, 0);
  const int half_period = kRate / kPitch / 2;
  for (int i = 0; i < kToneSamples; ++i) {
    const int ramp = std::min({i, kToneSamples - 1 - i, kRampSamples});
    const int level = kLoudness * ramp / kRampSamples;
    samples[i] = static_cast<std::int16_t>((i / half_period) % 2 == 0 ? level : -level);
  }
  return samples;
}

SDL_AudioDeviceID OpenDevice() {
  SDL_AudioSpec want{};
  want.freq = kRate;
  want.format = AUDIO_S16SYS;
  want.channels = 1;
  want.samples = 1024;
  SDL_AudioSpec have{};
  return SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);  // SDL converts to the device
}

}  // namespace

BellPlayer::BellPlayer() : beep_(MakeBeep()), worker_([this] { Work(); }) {}

BellPlayer::~BellPlayer() {
  {
    std::lock_guard lock(mutex_);
    quit_ = true;
  }
  wake_.notify_one();
  if (worker_.joinable()) worker_.join();
  if (sound_up_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void BellPlayer::Ring() {
  // Sound starts with the first ring, so that a game that never rings keeps no sound threads;
  // on this thread, SDL's own, which starts and stops SDL's subsystems. Without a sound card,
  // ALSA fills standard error with complaints when a device is opened; a list of no devices
  // spares the player that.
  if (!sound_up_) {
    {
      std::lock_guard lock(mutex_);
      if (silent_) return;
    }
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
      std::lock_guard lock(mutex_);
      silent_ = true;
      return;
    }
    sound_up_ = true;
    if (SDL_GetNumAudioDevices(0) == 0) {
      // Sound stays off, and so does its subsystem, whose threads would wake ten times a second
      // to look for new devices.
      Tend();
      std::lock_guard lock(mutex_);
      silent_ = true;
      return;
    }
  }
  {
    std::lock_guard lock(mutex_);
    if (silent_ || !rings_.Ring()) return;
    playing_ = true;
  }
  wake_.notify_one();
}

void BellPlayer::Tend() {
  if (!sound_up_) return;
  {
    std::lock_guard lock(mutex_);
    if (playing_) return;
  }
  // Started again by the next ring: a waiting game keeps no sound threads awake.
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  sound_up_ = false;
}

void BellPlayer::Work() {
  const auto bytes = static_cast<Uint32>(beep_.size() * sizeof(beep_[0]));
  std::unique_lock lock(mutex_);
  while (true) {
    wake_.wait(lock, [this] { return quit_ || rings_.Waiting() > 0; });
    if (quit_) return;
    lock.unlock();
    const SDL_AudioDeviceID device = OpenDevice();
    lock.lock();
    if (device == 0) {
      silent_ = true;
      rings_.Drop();
      Played();
      continue;
    }
    // Play every ring kept, then close the device once the queue has run dry. What the queue
    // holds is looked at between rings, so that the rings kept, waiting or queued, stay few.
    while (!quit_) {
      if (rings_.Take()) {
        lock.unlock();
        SDL_QueueAudio(device, beep_.data(), bytes);
        SDL_PauseAudioDevice(device, 0);
        lock.lock();
        continue;
      }
      lock.unlock();
      const Uint32 queued = SDL_GetQueuedAudioSize(device);
      lock.lock();
      rings_.Queued(queued, bytes);
      if (queued == 0 && rings_.Waiting() == 0) break;
      if (rings_.Waiting() == 0) wake_.wait_for(lock, std::chrono::milliseconds(20));
    }
    lock.unlock();
    SDL_CloseAudioDevice(device);
    lock.lock();
    rings_.Queued(0, bytes);
    if (rings_.Waiting() == 0) Played();
  }
}

void BellPlayer::Played() {
  playing_ = false;
  // Wakes the game's thread, waiting for events perhaps, so that it stops the sound (Tend).
  SDL_Event wake{};
  wake.type = SDL_USEREVENT;
  SDL_PushEvent(&wake);
}

}  // namespace morbane
