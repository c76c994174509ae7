/*
 * Hands out shared wrappers for stored messages and conversations, and issues message ids. New
 * rows and found rows take the same path through the wrapper map, so one row has one live wrapper.
 */
#include "service/message/ChatRecords.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/ThreadCheck.h"
#include "platform/store/ObjectStore.h"
#include "service/message/DSChatMessage.h"
#include "service/message/DSConversation.h"

#include <algorithm>
#include <cmath>

ChatRecords::ChatRecords() = default;

// Runs before the maps are destroyed; wrappers held elsewhere can outlive this object and refer to
// it weakly.
ChatRecords::~ChatRecords() { alive_.end(); }

template <class Record>
std::shared_ptr<Record> ChatRecords::Wrappers<Record>::of(const store::ObjectRef& object,
                                                          const foundation::WeakRef<ChatRecords>& records) {
  MAIN_THREAD_ONLY();
  if (!object) return nullptr;
  // Creates an empty entry for an unknown row, so a new row and one whose wrapper has gone are
  // handled alike.
  auto& slot = map_[object.get()];
  if (auto existing = slot.lock()) return existing;
  auto made = std::make_shared<Record>(object, records);
  slot = made;
  // The new wrapper is held by `made`, so its entry survives the sweep. With 700 entries left the
  // next sweep comes above 1400, with 300 left above 1024.
  if (map_.size() > sweepAt_) {
    std::erase_if(map_, [](const auto& entry) { return entry.second.expired(); });
    sweepAt_ = std::max<size_t>(1024, map_.size() * 2);
  }
  return made;
}

std::shared_ptr<DSChatMessage> ChatRecords::insertMessage() {
  return message(store::ObjectStore::defaultStore().create(DSChatMessage::entity()));
}

std::shared_ptr<DSChatMessage> ChatRecords::message(const store::ObjectRef& object) {
  return messages_.of(object, alive_.ref());
}

std::shared_ptr<DSConversation> ChatRecords::insertConversation() {
  return conversation(store::ObjectStore::defaultStore().create(DSConversation::entity()));
}

std::shared_ptr<DSConversation> ChatRecords::conversation(const store::ObjectRef& object) {
  return conversations_.of(object, alive_.ref());
}

int64_t ChatRecords::newMessageId() {
  MAIN_THREAD_ONLY();
  auto& store = store::ObjectStore::defaultStore();
  if (!idStoreRead_ || idStorePath_ != store.path()) {
    idStoreRead_ = true;
    idStorePath_ = store.path();
    auto newest = store.findFirst(DSChatMessage::entity(), store::Predicate::notEqual("msg_id", store::Value()),
                                  {{"msg_id", false}});
    if (newest && *newest) lastIssuedId_ = std::max(lastIssuedId_, (*newest)->integer("msg_id").value_or(0));
  }
  const auto now = static_cast<int64_t>(std::trunc(foundation::now() * 1000));
  // With 5000 issued last and a clock at 4200, the next id is 5001.
  lastIssuedId_ = std::max(now, lastIssuedId_ + 1);
  return lastIssuedId_;
}
