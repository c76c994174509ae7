/*
 * Plays a named sound resource at full volume, replacing whatever player the previous cue left.
 */
#include "view/store/CueToneService.h"

#include "view/common/ScreenServices.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Logger.h"
#include "platform/media/Player.h"

CueToneService& CueToneService::sharedInstance() { return ScreenServices::current().cueTone(); }

void CueToneService::playCointone() { play("coin", "mp3"); }
void CueToneService::playIntoRoomtone() { play("into", "mp3"); }
void CueToneService::playShaketone() { play("shake", "mp3"); }

void CueToneService::play(const std::string& name, const std::string& type) {
  // Paused before release, since a caller that copied player() may still hold it, and dropping
  // this reference alone would not stop the sound.
  if (player_) player_->pause();
  player_.reset();
  // Set before the lookup, so a cue whose file is missing is still recorded, with player_ left
  // null.
  current_ = name;
  auto path = foundation::Bundle::main().pathForResource(name, type);
  if (!path) {
    foundation::log::info("CueToneService: no sound " + name + "." + type + " in the resources");
    return;
  }
  player_ = media::Player::playerWithURL(*path);
  player_->setVolume(1.0f);
  player_->play();
}
