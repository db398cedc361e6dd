#include "platform/audio_device.h"

#include "platform/sdl_library.h"

namespace tova {
namespace {

class AudioDevice final : public AudioOutput {
 public:
  AudioDevice() = default;
  AudioDevice(const AudioDevice&) = delete;
  AudioDevice& operator=(const AudioDevice&) = delete;

  ~AudioDevice() override {
    if (device_ != 0) SDL_CloseAudioDevice(device_);
    if (initialised_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }

  Result<u32> open() override {
    TOVA_TRY(load_sdl());
    initialised_ = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    if (!initialised_) return fail("{}", SDL_GetError());
    const SDL_AudioSpec wanted{.freq = 44100,
                               .format = AUDIO_F32SYS,
                               .channels = 2,
                               .samples = 1024,
                               .callback = render,
                               .userdata = this};
    SDL_AudioSpec given{};
    device_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, &given, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (device_ == 0) return fail("{}", SDL_GetError());
    return static_cast<u32>(given.freq);
  }

  // A device opens paused, so its thread never sees the mixer change.
  void start(Mixer& mixer) override {
    mixer_ = &mixer;
    SDL_PauseAudioDevice(device_, 0);
  }

 private:
  static void render(void* self, Uint8* bytes, int size) {
    static_cast<AudioDevice*>(self)->mixer_->render(
        {reinterpret_cast<StereoFrame*>(bytes), size / sizeof(StereoFrame)});
  }

  bool initialised_ = false;
  SDL_AudioDeviceID device_ = 0;
  Mixer* mixer_ = nullptr;
};

}  // namespace

std::unique_ptr<AudioOutput> make_audio_device() { return std::make_unique<AudioDevice>(); }

}  // namespace tova
