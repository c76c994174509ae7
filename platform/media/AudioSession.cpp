/*
 * Keeps the application's audio settings and routes its remote-control events. The session's
 * setters pass through one failure check before they store anything, so a call that fails leaves
 * the old setting in place. A new category or volume is stored first and then the audio output is
 * told to read the state again, which is how the mixer learns of it. The volume slider writes to
 * the shared volume when the user moves it.
 */
#include "platform/media/AudioSession.h"

#include "platform/foundation/ServiceHost.h"
#include "platform/media/AudioOutput.h"
#include "platform/media/MediaErrorText.h"
#include "platform/media/Player.h"
#include "platform/ui/Application.h"
#include "platform/ui/Responder.h"

#include <algorithm>
#include <cmath>

namespace media {

// The session, the now-playing centre and the volume are the application's own, as the phone
// keeps them per application: its application object makes them.
AudioSession& AudioSession::sharedInstance() { return foundation::ServiceHost::current().service<AudioSession>(); }

bool AudioSession::fail(std::shared_ptr<const Error>* error) const {
  // The failure stays set after it is reported, so later setter calls fail too until it is
  // cleared. A null `error` is allowed and just drops the details.
  if (!failure_) return false;
  if (error) *error = std::make_shared<Error>(Error{"NSOSStatusErrorDomain", -50, *failure_, error_text::kSessionBusy});
  return true;
}

bool AudioSession::setCategory(const std::string& category, std::shared_ptr<const Error>* error) {
  if (fail(error)) return false;
  category_ = category;
  AudioOutput::shared().refreshSession();
  return true;
}

bool AudioSession::setActive(bool active, std::shared_ptr<const Error>* error) {
  if (fail(error)) return false;
  active_ = active;
  return true;
}

bool AudioSession::overrideOutputAudioPort(AudioSessionPortOverride port, std::shared_ptr<const Error>* error) {
  if (fail(error)) return false;
  override_ = port;
  return true;
}

bool sendRemoteControlEvent(int subtype) {
  if (!ui::Application::sharedApplication().isReceivingRemoteControlEvents()) return false;
  ui::Event event;
  event.type = ui::EventType::RemoteControl;
  event.subtype = static_cast<ui::EventSubtype>(subtype);
  // The walk stops at the first receiver, so an event is delivered at most once. With no first
  // responder the loop is skipped and the result is false.
  for (ui::Responder* r = ui::Responder::currentFirstResponder(); r; r = r->nextResponder()) {
    if (auto* receiver = dynamic_cast<RemoteControlReceiver*>(r)) {
      receiver->remoteControlReceivedWithEvent(event);
      return true;
    }
  }
  return false;
}

NowPlayingInfoCenter& NowPlayingInfoCenter::defaultCenter() {
  return foundation::ServiceHost::current().service<NowPlayingInfoCenter>();
}

SystemVolume& SystemVolume::shared() { return foundation::ServiceHost::current().service<SystemVolume>(); }

void SystemVolume::setValue(double value) {
  // NaN would pass through std::clamp unchanged, so non-finite values are dropped and the old
  // volume stays.
  if (!std::isfinite(value)) return;
  value_ = std::clamp(value, 0.0, 1.0);
  AudioOutput::shared().refreshSession();
}

VolumeSlider::VolumeSlider() {
  setFrame(ui::Rect(0, 0, 200, 34));
  setValue(SystemVolume::shared().value());
  // A slide by the user moves the system volume.
  addTarget(
      this,
      [](ui::Control* c, const ui::Event*) { SystemVolume::shared().setValue(static_cast<VolumeSlider*>(c)->value()); },
      ui::ControlEventValueChanged);
}

void VolumeSlider::setSystemValue(double value) {
  SystemVolume::shared().setValue(value);
  // Reads the volume back instead of using `value`: after 1.5 the slider is given 1.0, and after
  // NaN the unchanged volume.
  setValue(SystemVolume::shared().value());
}

VolumeView::VolumeView() : slider_(std::make_shared<VolumeSlider>()) { setFrame(ui::Rect(0, 0, 200, 34)); }

std::shared_ptr<VolumeView> VolumeView::create() {
  auto view = std::make_shared<VolumeView>();
  view->addSubview(view->slider_);
  return view;
}

}  // namespace media
