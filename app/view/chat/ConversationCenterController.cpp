#include "view/chat/ConversationCenterController.h"

ConversationCenterController::ConversationCenterController() : StandInController("", kTitle) {}

ConversationCenterController::~ConversationCenterController() = default;

void ConversationCenterController::setChannel(int32_t value) {
  channel_ = value;
  recordInput("channel", value);
}
