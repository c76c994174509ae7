#include "platform/device/MessageComposer.h"

#include "platform/foundation/Logger.h"
#include "platform/foundation/RunLoop.h"

namespace device {

namespace {
bool g_canSendText = true;
std::shared_ptr<MessageComposer> g_presented;
}  // namespace

bool MessageComposer::canSendText() { return g_canSendText; }
void MessageComposer::setCanSendText(bool can) { g_canSendText = can; }

std::shared_ptr<MessageComposer> MessageComposer::create() {
  return std::shared_ptr<MessageComposer>(new MessageComposer());
}

void MessageComposer::present(bool animated) {
  if (g_presented && g_presented.get() != this)
    foundation::log::error("message composer: another composer is on screen; it is replaced");
  animated_ = animated;
  finished_ = false;
  g_presented = shared_from_this();
}

void MessageComposer::dismiss(bool animated) {
  animated_ = animated;
  if (g_presented.get() == this) g_presented.reset();
}

bool MessageComposer::isPresented() const { return g_presented.get() == this; }

std::shared_ptr<MessageComposer> MessageComposer::presented() { return g_presented; }

bool MessageComposer::finish(Result result) {
  if (!isPresented() || finished_) return false;
  finished_ = true;
  foundation::RunLoop::main().post([self = shared_from_this(), result] {
    if (self->onFinish_) self->onFinish_(*self, result);
  });
  return true;
}

void MessageComposer::reset() {
  g_presented.reset();
  g_canSendText = true;
}

}  // namespace device
