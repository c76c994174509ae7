#pragma once

#include <cstdint>
#include <memory>

class DSConversation;

// Finds the chat of a user with a channel in the local store.
class ConversationService {
 public:
  static ConversationService& sharedInstance();

  // The conversation with this `sender_id` and `channel` (saved or not), or none.
  std::shared_ptr<DSConversation> queryWithSenderId(int64_t senderId, int32_t channel);

 private:
  friend class RunningServices;
  ConversationService() = default;
};
