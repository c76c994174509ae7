/*
 * Reads and writes one message row straight through its store object, keeping no copy of the
 * values, so a setter's effect shows in the next read. Writes funnel into one helper that logs a
 * refusal. The link to a conversation is two columns of the message's own row, an owner id and a
 * position, and following it needs the weakly held records to be alive.
 */
#include "service/message/DSChatMessage.h"

#include "platform/foundation/Logger.h"
#include "service/message/ChatRecords.h"
#include "service/message/DSConversation.h"

namespace ds_chat_message_detail {

// A refused write is only logged: the setters return nothing, so a caller that must know reads the
// field back.
void setField(const store::ObjectRef& object, const std::string& field, store::Value value) {
  if (!object->setValue(field, std::move(value))) foundation::log::error("DSChatMessage: could not set " + field);
}

}  // namespace ds_chat_message_detail

// Built once, on the first call. The accessors pass these field names as plain strings, so a
// renamed column must be renamed there and in conversationRelation() too.
const store::EntityDescription& DSChatMessage::entity() {
  using store::FieldType;
  static const store::EntityDescription kEntity{
      "DSChatMessage",
      {{"directionType", FieldType::Integer64},
       {"isUnRead", FieldType::Boolean},
       {"localFileType", FieldType::Integer32},
       {"localPath", FieldType::Text},
       {"msg_content", FieldType::Text},
       {"msg_id", FieldType::Integer64, store::kIndexed},
       {"msg_type", FieldType::Integer32},
       {"receive_datetime", FieldType::Double},
       {"second", FieldType::Integer32},
       {"send_datetime", FieldType::Double},
       {"sender_headImg", FieldType::Text},
       {"sender_id", FieldType::Integer64},
       {"sender_name", FieldType::Text},
       {"conversation", FieldType::Integer64, store::kIndexed, "conversation_order", "DSConversation"},
       {"conversation_order", FieldType::Integer64}}};
  return kEntity;
}

const store::ObjectStore::OrderedRelation& DSChatMessage::conversationRelation() {
  static const store::ObjectStore::OrderedRelation kRelation{"conversation", "conversation_order"};
  return kRelation;
}

// Unset stays unset. A stored value outside 32 bits keeps only its low bits: 4294967297 reads as
// 1.
std::optional<int32_t> DSChatMessage::integer32(const std::string& field) const {
  auto v = object_->integer(field);
  if (!v) return std::nullopt;
  return static_cast<int32_t>(*v);
}

// Stored as the integer 1 or 0; an empty value clears the field, which keeps "unset" distinct from
// false.
void DSChatMessage::setIsUnRead(std::optional<bool> v) {
  ds_chat_message_detail::setField(object_, "isUnRead", v ? store::Value(int64_t{*v ? 1 : 0}) : store::Value());
}
void DSChatMessage::setInteger(const std::string& field, std::optional<int64_t> v) {
  ds_chat_message_detail::setField(object_, field, v ? store::Value(*v) : store::Value());
}
void DSChatMessage::setReal(const std::string& field, std::optional<double> v) {
  ds_chat_message_detail::setField(object_, field, v ? store::Value(*v) : store::Value());
}
void DSChatMessage::setText(const std::string& field, std::optional<std::string> v) {
  ds_chat_message_detail::setField(object_, field, v ? store::Value(std::move(*v)) : store::Value());
}

// Goes from the owner id to the row to the shared object. No owner, ended records and an owner row
// that can't be found all give null alike.
std::shared_ptr<DSConversation> DSChatMessage::conversation() const {
  auto owner = object_->integer(conversationRelation().ownerField);
  if (!owner) return nullptr;
  auto* records = records_.get();
  if (!records) return nullptr;
  auto found = store::ObjectStore::defaultStore().findByObjectId(DSConversation::entity(), *owner);
  return found ? records->conversation(*found) : nullptr;
}

// Null takes the message out of its conversation: owner and position are cleared together, so no
// position is left without an owner.
void DSChatMessage::setConversation(const std::shared_ptr<DSConversation>& conversation) {
  if (!conversation) {
    ds_chat_message_detail::setField(object_, conversationRelation().ownerField, {});
    ds_chat_message_detail::setField(object_, conversationRelation().positionField, {});
    return;
  }
  // The store sets owner and position here, so neither should be written by hand. A failed join is
  // logged and not reported to the caller.
  auto joined =
      store::ObjectStore::defaultStore().appendToRelation(conversation->object(), object_, conversationRelation());
  if (!joined) foundation::log::error("DSChatMessage: could not join its conversation: " + joined.error());
}
