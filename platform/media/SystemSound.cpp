/*
 * Gives sound files numeric ids and plays them by id. Both public play calls meet in play(), which
 * looks the path up, notes the play in played_ and hands the full path to hear(). There the file
 * is decoded on its first audible play and kept in decoded_ for later ones.
 */
#include "platform/media/SystemSound.h"

#include "platform/foundation/Logger.h"
#include "platform/foundation/ServiceHost.h"
#include "platform/media/AudioOutput.h"

namespace media {

// Each application registers its own sounds: its application object makes the service.
SystemSound& SystemSound::shared() { return foundation::ServiceHost::current().service<SystemSound>(); }

SystemSoundID SystemSound::createSystemSoundID(const std::string& path) {
  if (path.empty()) return 0;
  for (const auto& [id, file] : sounds_)
    if (file == path) return id;
  // Ids count up from 1, which leaves 0 free to mean no sound.
  SystemSoundID id = next_++;
  sounds_[id] = path;
  return id;
}

void SystemSound::playSystemSound(SystemSoundID id) { play(id, Kind::Sound); }

void SystemSound::playAlertSound(SystemSoundID id) { play(id, Kind::Alert); }

void SystemSound::play(SystemSoundID id, Kind kind) {
  auto it = sounds_.find(id);
  if (it == sounds_.end()) return;
  auto slash = it->second.find_last_of('/');
  std::string file = slash == std::string::npos ? it->second : it->second.substr(slash + 1);
  foundation::log::info("system sound: " + file);
  played_.push_back({file, kind});
  hear(it->second);
}

void SystemSound::hear(const std::string& path) {
  auto& output = AudioOutput::shared();
  // Without an output nothing is decoded, though play() has already recorded the sound.
  if (output.kind() == AudioOutput::Kind::None) return;
  auto decoded = decoded_.find(path);
  if (decoded == decoded_.end()) {
    // A file that cannot be read is said once and then stays silent.
    auto samples = decodeSoundFile(path);
    if (!samples) foundation::log::error("system sound: " + samples.error());
    // A failed decode is stored as an empty vector, so the next play finds an entry and neither
    // reads the file nor logs again.
    decoded = decoded_.emplace(path, std::move(samples).valueOr({})).first;
  }
  output.playCue(decoded->second);
}

}  // namespace media
