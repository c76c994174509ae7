#include "service/message/DSConversation.h"

#include "platform/foundation/Logger.h"
#include "platform/store/ObjectStore.h"
#include "service/RunningServices.h"
#include "service/message/DSChatMessage.h"

#include <unordered_map>

namespace ds_conversation_detail {

// One DSConversation per store object while anyone holds it, for the application object's run. The
// wrapper holds its object, so an entry whose wrapper lives can never point at a freed object reused
// at the same address.
std::unordered_map<const store::Object*, std::weak_ptr<DSConversation>>& wrappers() {
  return RunningServices::current().chatRecords.conversations;
}

std::optional<int32_t> narrow(std::optional<int64_t> v) {
  if (!v) return std::nullopt;
  return static_cast<int32_t>(*v);
}

void setField(const store::ObjectRef& object, const std::string& field, store::Value value) {
  if (!object->setValue(field, std::move(value))) foundation::log::error("DSConversation: could not set " + field);
}

store::Value integerValue(std::optional<int64_t> v) { return v ? store::Value(*v) : store::Value(); }

}  // namespace ds_conversation_detail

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

std::shared_ptr<DSConversation> DSConversation::insertNew() {
  return of(store::ObjectStore::defaultStore().create(entity()));
}

std::shared_ptr<DSConversation> DSConversation::of(const store::ObjectRef& object) {
  if (!object) return nullptr;
  auto& map = ds_conversation_detail::wrappers();
  auto& slot = map[object.get()];
  if (auto existing = slot.lock()) return existing;
  auto made = std::make_shared<DSConversation>(object);
  slot = made;
  if (map.size() > 256) std::erase_if(map, [](const auto& entry) { return entry.second.expired(); });
  return made;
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
void DSConversation::setUnReadCount(std::optional<int32_t> v) {
  ds_conversation_detail::setField(object_, "unReadCount", v ? store::Value(int64_t{*v}) : store::Value());
}
std::optional<int32_t> DSConversation::channel() const {
  return ds_conversation_detail::narrow(object_->integer("channel"));
}
void DSConversation::setChannel(std::optional<int32_t> v) {
  ds_conversation_detail::setField(object_, "channel", v ? store::Value(int64_t{*v}) : store::Value());
}

std::vector<std::shared_ptr<DSChatMessage>> DSConversation::chatMessage() const {
  std::vector<std::shared_ptr<DSChatMessage>> out;
  auto members = store::ObjectStore::defaultStore().orderedMembers(object_, DSChatMessage::entity(),
                                                                   DSChatMessage::conversationRelation());
  if (!members) return out;
  out.reserve(members->size());
  for (const auto& m : *members) out.push_back(DSChatMessage::of(m));
  return out;
}

std::vector<std::shared_ptr<DSChatMessage>> DSConversation::chatMessagesBefore(
    const std::shared_ptr<DSChatMessage>& before, size_t count) const {
  std::vector<std::shared_ptr<DSChatMessage>> out;
  auto page = store::ObjectStore::defaultStore().orderedMembersBefore(object_, DSChatMessage::entity(),
                                                                      DSChatMessage::conversationRelation(),
                                                                      before ? before->object() : nullptr, count);
  if (!page) return out;
  out.reserve(page->size());
  for (const auto& m : *page) out.push_back(DSChatMessage::of(m));
  return out;
}
