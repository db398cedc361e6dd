#include "platform/audio_device.h"

#ifdef __linux__
#include <dlfcn.h>
#endif

#include <optional>

#include "audio/audio_backend.h"
#include "base/log.h"
#include "platform/sdl_library.h"

namespace tova {
namespace {

#ifdef __linux__

// Where no sound server answers SDL tries ALSA, which prints every step of its failure to find a
// card on standard error. While the device is looked for, ALSA is asked to keep that to itself: a
// failure reaches the player once, in Tova's words.
class QuietAlsa {
 public:
  QuietAlsa() : library_(dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL)) {
    if (library_ == nullptr) return;
    set_handler_ = reinterpret_cast<SetHandler>(dlsym(library_, "snd_lib_error_set_handler"));
    if (set_handler_ != nullptr) set_handler_(say_nothing);
  }
  QuietAlsa(const QuietAlsa&) = delete;
  QuietAlsa& operator=(const QuietAlsa&) = delete;

  ~QuietAlsa() {
    if (set_handler_ != nullptr) set_handler_(nullptr);  // ALSA's own again
    if (library_ != nullptr) dlclose(library_);
  }

 private:
  using Handler = void (*)(const char* file, int line, const char* function, int error,
                           const char* format, ...);
  using SetHandler = int (*)(Handler);

  static void say_nothing(const char*, int, const char*, int, const char*, ...) {}

  void* library_;
  SetHandler set_handler_ = nullptr;
};

#else

struct QuietAlsa {};

#endif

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
    quiet_.emplace();
    Result<u32> rate = open_device();
    if (!rate) {
      TOVA_ERROR(kAudioLog, "no sound device could be opened ({}); the game plays without sound",
                 rate.error());
      return rate;
    }
    quiet_.reset();
    return rate;
  }

  // A device opens paused, so its thread never sees the mixer change.
  void start(Mixer& mixer) override {
    mixer_ = &mixer;
    SDL_PauseAudioDevice(device_, 0);
  }

 private:
  Result<u32> open_device() {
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

  static void render(void* self, Uint8* bytes, int size) {
    static_cast<AudioDevice*>(self)->mixer_->render(
        {reinterpret_cast<StereoFrame*>(bytes), size / sizeof(StereoFrame)});
  }

  // Until a device is open; after a failure, until SDL has let go of ALSA, too.
  std::optional<QuietAlsa> quiet_;
  bool initialised_ = false;
  SDL_AudioDeviceID device_ = 0;
  Mixer* mixer_ = nullptr;
};

}  // namespace

std::unique_ptr<AudioOutput> make_audio_device() { return std::make_unique<AudioDevice>(); }

}  // namespace tova
