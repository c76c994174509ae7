#pragma once

#include "platform/foundation/WeakRef.h"
#include "platform/store/EntityDescription.h"
#include "platform/store/Object.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class ChatRecords;
class DSChatMessage;

// The chat of one signed-in user with one radio channel, in the local store. Like DSChatMessage a
// thin view of its row: every attribute optional, one DSConversation per row while it is held.
// `sender_id` (the user's id) and `channel` (the channel's `fc_id`) find it; `sender_name` is the
// conversation screen's title.
class DSConversation {
 public:
  static const store::EntityDescription& entity();

  const store::ObjectRef& object() const { return object_; }

  std::optional<int64_t> receive_id() const { return object_->integer("receive_id"); }
  void setReceive_id(std::optional<int64_t> v);
  std::optional<std::string> sender_headImg() const { return object_->text("sender_headImg"); }
  void setSender_headImg(std::optional<std::string> v);
  std::optional<int64_t> sender_id() const { return object_->integer("sender_id"); }
  void setSender_id(std::optional<int64_t> v);
  std::optional<std::string> sender_name() const { return object_->text("sender_name"); }
  void setSender_name(std::optional<std::string> v);
  std::optional<int32_t> unReadCount() const;
  void setUnReadCount(std::optional<int32_t> v);
  std::optional<int32_t> channel() const;
  void setChannel(std::optional<int32_t> v);

  // The conversation's messages in the order they were first stored, oldest first (none once the
  // records it came from have ended).
  std::vector<std::shared_ptr<DSChatMessage>> chatMessage() const;
  // One page of them, oldest first: the last `count` messages stored before `before` (one of this
  // conversation's messages; none for the newest page). Read from the store a page at a time, so a
  // page costs the same in a chat of a hundred messages as in one of a hundred thousand.
  std::vector<std::shared_ptr<DSChatMessage>> chatMessagesBefore(const std::shared_ptr<DSChatMessage>& before,
                                                                 size_t count) const;

  DSConversation(store::ObjectRef object, foundation::WeakRef<ChatRecords> records)
      : object_(std::move(object)), records_(std::move(records)) {}

 private:
  store::ObjectRef object_;
  foundation::WeakRef<ChatRecords> records_;
};
