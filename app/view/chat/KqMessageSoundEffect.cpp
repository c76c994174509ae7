/*
 * Plays the sent and received sounds, either as plain sounds or as alerts. Each call looks up the
 * sound's id by name first, so no state is kept here.
 */
#include "view/chat/KqMessageSoundEffect.h"

#include "platform/foundation/Bundle.h"
#include "platform/media/SystemSound.h"

#include <string>

namespace {
// The service loads each sound file once and keeps it (a second registration answers the same id).
media::SystemSoundID kqSoundNamed(const std::string& name) {
  // If the bundle has no such resource, the bare file name, such as "message-sent.aiff", is
  // registered in place of a path.
  std::string path = foundation::Bundle::main().pathForResource(name, "aiff").value_or(name + ".aiff");
  return media::SystemSound::shared().createSystemSoundID(path);
}
}  // namespace

void KqMessageSoundEffect::playMessageReceivedSound() {
  media::SystemSound::shared().playSystemSound(kqSoundNamed("message-received"));
}
void KqMessageSoundEffect::playMessageSentSound() {
  media::SystemSound::shared().playSystemSound(kqSoundNamed("message-sent"));
}
void KqMessageSoundEffect::playMessageReceivedAlert() {
  media::SystemSound::shared().playAlertSound(kqSoundNamed("message-received"));
}
void KqMessageSoundEffect::playMessageSentAlert() {
  media::SystemSound::shared().playAlertSound(kqSoundNamed("message-sent"));
}
