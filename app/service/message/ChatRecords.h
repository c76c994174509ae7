#pragma once

#include "platform/foundation/WeakRef.h"
#include "platform/store/Object.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

class DSChatMessage;
class DSConversation;

// The chat's stored records for one run of the application object: one wrapper per store row while
// anyone holds it, so a record found again is the object a screen already shows, and the message
// ids handed out. A wrapper it made asks it for its related records while it stands. Main thread
// only.
class ChatRecords {
 public:
  static ChatRecords& sharedInstance();

  ChatRecords();
  ChatRecords(const ChatRecords&) = delete;
  ChatRecords& operator=(const ChatRecords&) = delete;
  ~ChatRecords();

  // A new message in the application's store, all attributes unset; null when the store refused.
  std::shared_ptr<DSChatMessage> insertMessage();
  // The one DSChatMessage of a store row (null for none).
  std::shared_ptr<DSChatMessage> message(const store::ObjectRef& object);
  std::shared_ptr<DSConversation> insertConversation();
  std::shared_ptr<DSConversation> conversation(const store::ObjectRef& object);

  // A new chat message id: milliseconds since 1970 of the device clock. Two messages made in one
  // millisecond, or after the clock was set back, would share an id and so overwrite each other's
  // record and media file; an id is therefore never smaller than the last id issued + 1, nor than
  // the largest id in the store + 1 (read once per store).
  int64_t newMessageId();

 private:
  // One wrapper per store row while anyone holds it. The wrapper holds its object, so an entry whose
  // wrapper lives can never point at a freed object reused at the same address.
  template <class Record>
  class Wrappers {
   public:
    std::shared_ptr<Record> of(const store::ObjectRef& object, const foundation::WeakRef<ChatRecords>& records);

   private:
    std::unordered_map<const store::Object*, std::weak_ptr<Record>> map_;
    // Dropping the wrappers nobody holds any more is a walk over the whole map: done only when the
    // map has doubled since the last walk, or a long conversation held in memory would walk it at
    // every record read.
    size_t sweepAt_ = 1024;
  };

  Wrappers<DSChatMessage> messages_;
  Wrappers<DSConversation> conversations_;
  // The last id handed out, and the store whose largest stored id it has been compared with.
  int64_t lastIssuedId_ = 0;
  std::string idStorePath_;
  bool idStoreRead_ = false;
  foundation::AliveToken<ChatRecords> alive_{this};
};
