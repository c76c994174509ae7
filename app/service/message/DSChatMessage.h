#pragma once

#include "platform/foundation/WeakRef.h"
#include "platform/store/EntityDescription.h"
#include "platform/store/Object.h"
#include "platform/store/ObjectStore.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class ChatRecords;
class DSConversation;

// One chat message (text, picture or voice) in the local store. A thin view of its store row:
// every attribute is optional (unset is not 0), and there is one DSChatMessage per row while anyone
// holds it (ChatRecords makes them), so a record found again by its id is the object a screen
// already shows.
//
// Values: `directionType` 1 outgoing, 2 incoming; `msg_type` 1 text, 2 picture, 3 voice;
// `localFileType` the message's state (text: 0 normal, 7 sent and not yet answered, 8 sending
// failed; media: 0 not fetched, 1 file in place (received, or sent and answered; an outgoing one
// from an older store may have been sent without an answer, which it no longer tells), 2 fetch
// failed, 3 being fetched, 7 file in place, sent and not yet answered, 9 sending failed);
// `localPath` the media file's name inside Documents; times in seconds since 1970 with fraction.
class DSChatMessage {
 public:
  static const store::EntityDescription& entity();
  // The relation to the owning conversation, kept in this entity's rows.
  static const store::ObjectStore::OrderedRelation& conversationRelation();

  const store::ObjectRef& object() const { return object_; }

  std::optional<int64_t> directionType() const { return integer("directionType"); }
  void setDirectionType(std::optional<int64_t> v) { setInteger("directionType", v); }
  std::optional<bool> isUnRead() const { return object_->boolean("isUnRead"); }
  void setIsUnRead(std::optional<bool> v);
  std::optional<int32_t> localFileType() const { return integer32("localFileType"); }
  void setLocalFileType(std::optional<int32_t> v) { setInteger("localFileType", v); }
  std::optional<std::string> localPath() const { return object_->text("localPath"); }
  void setLocalPath(std::optional<std::string> v) { setText("localPath", std::move(v)); }
  std::optional<std::string> msg_content() const { return object_->text("msg_content"); }
  void setMsg_content(std::optional<std::string> v) { setText("msg_content", std::move(v)); }
  std::optional<int64_t> msg_id() const { return integer("msg_id"); }
  void setMsg_id(std::optional<int64_t> v) { setInteger("msg_id", v); }
  std::optional<int32_t> msg_type() const { return integer32("msg_type"); }
  void setMsg_type(std::optional<int32_t> v) { setInteger("msg_type", v); }
  std::optional<double> receive_datetime() const { return object_->real("receive_datetime"); }
  void setReceive_datetime(std::optional<double> v) { setReal("receive_datetime", v); }
  std::optional<int32_t> second() const { return integer32("second"); }
  void setSecond(std::optional<int32_t> v) { setInteger("second", v); }
  std::optional<double> send_datetime() const { return object_->real("send_datetime"); }
  void setSend_datetime(std::optional<double> v) { setReal("send_datetime", v); }
  std::optional<std::string> sender_headImg() const { return object_->text("sender_headImg"); }
  void setSender_headImg(std::optional<std::string> v) { setText("sender_headImg", std::move(v)); }
  std::optional<int64_t> sender_id() const { return integer("sender_id"); }
  void setSender_id(std::optional<int64_t> v) { setInteger("sender_id", v); }
  std::optional<std::string> sender_name() const { return object_->text("sender_name"); }
  void setSender_name(std::optional<std::string> v) { setText("sender_name", std::move(v)); }

  // The owning conversation, or none (none too once the records it came from have ended).
  std::shared_ptr<DSConversation> conversation() const;
  // Appends the message at the end of the conversation's messages unless it is already there.
  void setConversation(const std::shared_ptr<DSConversation>& conversation);

  DSChatMessage(store::ObjectRef object, foundation::WeakRef<ChatRecords> records)
      : object_(std::move(object)), records_(std::move(records)) {}

 private:
  std::optional<int64_t> integer(const std::string& field) const { return object_->integer(field); }
  std::optional<int32_t> integer32(const std::string& field) const;
  void setInteger(const std::string& field, std::optional<int64_t> v);
  void setReal(const std::string& field, std::optional<double> v);
  void setText(const std::string& field, std::optional<std::string> v);

  store::ObjectRef object_;
  foundation::WeakRef<ChatRecords> records_;
};
