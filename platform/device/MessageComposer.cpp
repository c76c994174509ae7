/*
 * One owning slot in the current Device says which composer is on screen: present() fills it,
 * dismiss() empties it, and finish() takes an answer only from the composer held there.
 */
#include "platform/device/MessageComposer.h"

#include "platform/device/Device.h"
#include "platform/foundation/Logger.h"
#include "platform/foundation/RunLoop.h"

namespace device {

bool MessageComposer::canSendText() { return Device::current().canSendText_; }
void MessageComposer::setCanSendTextForTesting(bool can) { Device::current().canSendText_ = can; }

std::shared_ptr<MessageComposer> MessageComposer::create() {
  return std::shared_ptr<MessageComposer>(new MessageComposer());
}

void MessageComposer::present(bool animated) {
  auto& shown = Device::current().presentedComposer_;
  if (shown && shown.get() != this)
    foundation::log::error("message composer: another composer is on screen; it is replaced");
  animated_ = animated;
  // Presenting again re-arms finish(), so one composer can be shown and answered repeatedly.
  finished_ = false;
  shown = shared_from_this();
}

void MessageComposer::dismiss(bool animated) {
  animated_ = animated;
  // A composer that was replaced leaves its successor in the slot. reset() may drop the last
  // reference to this object, so no member may be touched after it.
  if (auto& shown = Device::current().presentedComposer_; shown.get() == this) shown.reset();
}

bool MessageComposer::isPresented() const { return Device::current().presentedComposer_.get() == this; }

std::shared_ptr<MessageComposer> MessageComposer::presented() { return Device::current().presentedComposer_; }

bool MessageComposer::finish(Result result) {
  if (!isPresented() || finished_) return false;
  finished_ = true;
  // The task holds its own reference, so a dismiss() before it runs cannot destroy the composer.
  foundation::RunLoop::main().post([self = shared_from_this(), result] {
    if (self->onFinish_) self->onFinish_(*self, result);
  });
  return true;
}

}  // namespace device
