#pragma once

#include <cstdint>
#include <memory>

class ChatRecords;
class DSConversation;

// Finds the chat of a user with a channel in the local store.
class ConversationService {
 public:
  static ConversationService& sharedInstance();

  // The conversation with this `sender_id` and `channel` (saved or not), or none.
  std::shared_ptr<DSConversation> queryWithSenderId(int64_t senderId, int32_t channel);

 private:
  friend class RunningServices;
  // The run's records the found conversation is wrapped by.
  explicit ConversationService(ChatRecords& records) : records_(records) {}
  ChatRecords& records_;
};
