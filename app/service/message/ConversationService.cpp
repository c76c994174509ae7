/*
 * Matches on user and channel together, main thread only, and wraps the hit through `records_`, so
 * repeated lookups give the object already held for that row.
 */
#include "service/message/ConversationService.h"

#include "platform/foundation/ThreadCheck.h"
#include "platform/store/ObjectStore.h"
#include "service/message/ChatRecords.h"
#include "service/message/DSConversation.h"

std::shared_ptr<DSConversation> ConversationService::queryWithSenderId(int64_t senderId, int32_t channel) {
  MAIN_THREAD_ONLY();
  using store::Predicate;
  auto found = store::ObjectStore::defaultStore().findFirst(
      DSConversation::entity(),
      Predicate::equal("sender_id", senderId) && Predicate::equal("channel", int64_t{channel}));
  // No matching row gives null; nothing is created here.
  return found ? records_.conversation(*found) : nullptr;
}
