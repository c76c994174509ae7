#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// The system sound service: short sounds registered by file and played by id, as system sounds or
// as alert sounds, through the audio output (decoded on their first play). Each play is also
// recorded (file name and kind) so that tests and the shell can tell what was played. Main thread
// only.
namespace media {

using SystemSoundID = uint32_t;

class SystemSound {
 public:
  enum class Kind { Sound, Alert };
  struct Played {
    std::string file;  // the file's name without its folder
    Kind kind;
  };

  static SystemSound& shared();

  // Registers a sound file (a file already registered keeps its id); 0 (no sound) for no path.
  SystemSoundID createSystemSoundID(const std::string& path);
  // Unknown ids are ignored, as the system does.
  void playSystemSound(SystemSoundID id);
  void playAlertSound(SystemSoundID id);

  const std::vector<Played>& played() const { return played_; }
  size_t registeredCountForTesting() const { return sounds_.size(); }

 private:
  void play(SystemSoundID id, Kind kind);
  void hear(const std::string& path);
  std::map<SystemSoundID, std::string> sounds_;
  // The decoded samples by file (empty when the file could not be read).
  std::map<std::string, std::vector<float>> decoded_;
  std::vector<Played> played_;
  SystemSoundID next_ = 1;
};

}  // namespace media
