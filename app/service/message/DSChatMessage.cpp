#include "service/message/DSChatMessage.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/Logger.h"
#include "service/RunningServices.h"
#include "service/message/DSConversation.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace ds_chat_message_detail {

// One DSChatMessage per store object while anyone holds it, and the ids handed out, for the
// application object's run.
RunningServices::ChatRecords& records() { return RunningServices::current().chatRecords; }

void setField(const store::ObjectRef& object, const std::string& field, store::Value value) {
  if (!object->setValue(field, std::move(value))) foundation::log::error("DSChatMessage: could not set " + field);
}

}  // namespace ds_chat_message_detail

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
       {"conversation", FieldType::Integer64, store::kIndexed, "conversation_order"},
       {"conversation_order", FieldType::Integer64}}};
  return kEntity;
}

const store::ObjectStore::OrderedRelation& DSChatMessage::conversationRelation() {
  static const store::ObjectStore::OrderedRelation kRelation{"conversation", "conversation_order"};
  return kRelation;
}

std::shared_ptr<DSChatMessage> DSChatMessage::insertNew() {
  return of(store::ObjectStore::defaultStore().create(entity()));
}

std::shared_ptr<DSChatMessage> DSChatMessage::of(const store::ObjectRef& object) {
  if (!object) return nullptr;
  // Dropping the wrappers nobody holds any more is a walk over the whole map: done only when the
  // map has doubled since the last walk, or a long conversation held in memory would walk it at
  // every record read.
  auto& records = ds_chat_message_detail::records();
  auto& map = records.messages;
  auto& slot = map[object.get()];
  if (auto existing = slot.lock()) return existing;
  auto made = std::make_shared<DSChatMessage>(object);
  slot = made;
  if (map.size() > records.sweepMessagesAt) {
    std::erase_if(map, [](const auto& entry) { return entry.second.expired(); });
    records.sweepMessagesAt = std::max<size_t>(1024, map.size() * 2);
  }
  return made;
}

std::optional<int32_t> DSChatMessage::integer32(const std::string& field) const {
  auto v = object_->integer(field);
  if (!v) return std::nullopt;
  return static_cast<int32_t>(*v);
}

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

std::shared_ptr<DSConversation> DSChatMessage::conversation() const {
  auto owner = object_->integer(conversationRelation().ownerField);
  if (!owner) return nullptr;
  auto found = store::ObjectStore::defaultStore().findByObjectId(DSConversation::entity(), *owner);
  return found ? DSConversation::of(*found) : nullptr;
}

void DSChatMessage::setConversation(const std::shared_ptr<DSConversation>& conversation) {
  if (!conversation) {
    ds_chat_message_detail::setField(object_, conversationRelation().ownerField, {});
    ds_chat_message_detail::setField(object_, conversationRelation().positionField, {});
    return;
  }
  auto joined =
      store::ObjectStore::defaultStore().appendToRelation(conversation->object(), object_, conversationRelation());
  if (!joined) foundation::log::error("DSChatMessage: could not join its conversation: " + joined.error());
}

int64_t newChatMessageId() {
  // The id rule's memory: the last id handed out, and the largest stored id of the store it was read
  // from. The application object's: a new one reads its store afresh.
  auto& ids = ds_chat_message_detail::records();
  auto& store = store::ObjectStore::defaultStore();
  if (!ids.idStoreRead || ids.idStorePath != store.path()) {
    ids.idStoreRead = true;
    ids.idStorePath = store.path();
    auto newest = store.findFirst(DSChatMessage::entity(), store::Predicate::notEqual("msg_id", store::Value()),
                                  {{"msg_id", false}});
    if (newest && *newest) ids.lastIssuedId = std::max(ids.lastIssuedId, (*newest)->integer("msg_id").value_or(0));
  }
  const auto now = static_cast<int64_t>(std::trunc(foundation::now() * 1000));
  ids.lastIssuedId = std::max(now, ids.lastIssuedId + 1);
  return ids.lastIssuedId;
}
