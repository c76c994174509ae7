/*
 * Gives typed access to one conversation row and lists its messages. The row holds no list of
 * them: each message row names its conversation and its position, and the store collects and
 * orders them on request. Rows become message objects through the weakly held records, so both
 * list methods return nothing once those are gone. Each call reads the store anew, and the
 * returned vector does not follow later changes.
 */
#include "service/message/DSConversation.h"

#include "platform/foundation/Logger.h"
#include "platform/store/ObjectStore.h"
#include "service/message/ChatRecords.h"
#include "service/message/DSChatMessage.h"

namespace ds_conversation_detail {

// Keeps unset apart from 0. The cast does not check the range: 4294967298 would come out as 2.
std::optional<int32_t> narrow(std::optional<int64_t> v) {
  if (!v) return std::nullopt;
  return static_cast<int32_t>(*v);
}

// Failure ends in the log; the setters built on this have no result to carry it.
void setField(const store::ObjectRef& object, const std::string& field, store::Value value) {
  if (!object->setValue(field, std::move(value))) foundation::log::error("DSConversation: could not set " + field);
}

// An empty value clears the field, so passing nullopt erases what was stored, while 0 is stored as
// a real number.
store::Value integerValue(std::optional<int64_t> v) { return v ? store::Value(*v) : store::Value(); }

}  // namespace ds_conversation_detail

// `sender_id` is indexed because conversations are looked up by it together with `channel`. The
// names must stay equal to the strings used by the accessors and by that lookup.
const store::EntityDescription& DSConversation::entity() {
  using store::FieldType;
  static const store::EntityDescription kEntity{"DSConversation",
                                                {{"receive_id", FieldType::Integer64},
                                                 {"sender_headImg", FieldType::Text},
                                                 {"sender_id", FieldType::Integer64, store::kIndexed},
                                                 {"sender_name", FieldType::Text},
                                                 {"unReadCount", FieldType::Integer32},
                                                 {"channel", FieldType::Integer32}}};
  return kEntity;
}

void DSConversation::setReceive_id(std::optional<int64_t> v) {
  ds_conversation_detail::setField(object_, "receive_id", ds_conversation_detail::integerValue(v));
}
void DSConversation::setSender_headImg(std::optional<std::string> v) {
  ds_conversation_detail::setField(object_, "sender_headImg", v ? store::Value(std::move(*v)) : store::Value());
}
void DSConversation::setSender_id(std::optional<int64_t> v) {
  ds_conversation_detail::setField(object_, "sender_id", ds_conversation_detail::integerValue(v));
}
void DSConversation::setSender_name(std::optional<std::string> v) {
  ds_conversation_detail::setField(object_, "sender_name", v ? store::Value(std::move(*v)) : store::Value());
}
std::optional<int32_t> DSConversation::unReadCount() const {
  return ds_conversation_detail::narrow(object_->integer("unReadCount"));
}
// Widened to 64 bits because the store's integer values are made from int64_t; narrow() turns them
// back on reading.
void DSConversation::setUnReadCount(std::optional<int32_t> v) {
  ds_conversation_detail::setField(object_, "unReadCount", v ? store::Value(int64_t{*v}) : store::Value());
}
std::optional<int32_t> DSConversation::channel() const {
  return ds_conversation_detail::narrow(object_->integer("channel"));
}
void DSConversation::setChannel(std::optional<int32_t> v) {
  ds_conversation_detail::setField(object_, "channel", v ? store::Value(int64_t{*v}) : store::Value());
}

// Loads the whole conversation at once; chatMessagesBefore() is the one to use for long chats.
std::vector<std::shared_ptr<DSChatMessage>> DSConversation::chatMessage() const {
  std::vector<std::shared_ptr<DSChatMessage>> out;
  auto* records = records_.get();
  if (!records) return out;
  auto members = store::ObjectStore::defaultStore().orderedMembers(object_, DSChatMessage::entity(),
                                                                   DSChatMessage::conversationRelation());
  // A failed read looks the same to the caller as a conversation without messages, and is not
  // logged here.
  if (!members) return out;
  out.reserve(members->size());
  // Wrapping through the records rather than constructing a DSChatMessage here keeps one object
  // per row, so a message already on screen comes back as that same object.
  for (const auto& m : *members) out.push_back(records->message(m));
  return out;
}

// With messages 1 to 5 stored in that order, `before` = 4 and `count` = 2 give 2, 3; passing 2
// next gives 1. A page shorter than `count` therefore means the start was reached, or that the
// read failed.
std::vector<std::shared_ptr<DSChatMessage>> DSConversation::chatMessagesBefore(
    const std::shared_ptr<DSChatMessage>& before, size_t count) const {
  std::vector<std::shared_ptr<DSChatMessage>> out;
  auto* records = records_.get();
  if (!records) return out;
  auto page = store::ObjectStore::defaultStore().orderedMembersBefore(object_, DSChatMessage::entity(),
                                                                      DSChatMessage::conversationRelation(),
                                                                      before ? before->object() : nullptr, count);
  if (!page) return out;
  out.reserve(page->size());
  for (const auto& m : *page) out.push_back(records->message(m));
  return out;
}
