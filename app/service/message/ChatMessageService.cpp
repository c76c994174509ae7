#include "service/message/ChatMessageService.h"

#include "lib/DataCenter/UserNotice.h"
#include "lib/DataCenter/class/netService/FunService.h"
#include "lib/DataCenter/class/userService/UserInfo.h"
#include "lib/DataCenter/class/userService/UserService.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Logger.h"
#include "platform/foundation/Text.h"
#include "platform/foundation/ThreadCheck.h"
#include "platform/store/ObjectStore.h"
#include "service/message/ChatRecords.h"
#include "service/message/DSChatMessage.h"
#include "service/message/DSConversation.h"

namespace chat_message_service_detail {

constexpr const char* kPostTextAction = "/message/posttext";

// What a message kind writes: its `msg_type`, its state, and whether the text is the media file's name.
struct Kind {
  int32_t msgType;
  int32_t localFileType;
  bool media;
};

Kind kindOf(int64_t mType) {
  switch (mType) {
    case ChatMessageService::kTypeVoiceSending: return {3, ChatMessageService::kSending, true};
    case ChatMessageService::kTypeVoiceFailed: return {3, ChatMessageService::kMediaNotSent, true};
    case ChatMessageService::kTypePictureSending: return {2, ChatMessageService::kSending, true};
    case ChatMessageService::kTypePictureFailed: return {2, ChatMessageService::kMediaNotSent, true};
    default: return {1, ChatMessageService::kSending, false};
  }
}

// The store save: through to the file. A failure is told by the store's own notice (once); what
// was not written stays in memory and goes with the next save that works.
bool saveToFile() {
  auto saved = store::ObjectStore::defaultStore().saveAndWait();
  if (!saved) foundation::log::error("ChatMessageService: the chat could not be saved: " + saved.error());
  return saved.ok();
}

}  // namespace chat_message_service_detail

int64_t ChatMessageService::createmsgid() { return records_.newMessageId(); }

std::shared_ptr<DSChatMessage> ChatMessageService::queryByMid(int64_t messageId) {
  MAIN_THREAD_ONLY();
  auto found = store::ObjectStore::defaultStore().findFirstByField(DSChatMessage::entity(), "msg_id", messageId);
  return found ? records_.message(*found) : nullptr;
}

void ChatMessageService::markUnansweredMessages() {
  MAIN_THREAD_ONLY();
  if (unansweredMarked_) return;
  unansweredMarked_ = true;
  auto& store = store::ObjectStore::defaultStore();
  auto found = store.findAll(DSChatMessage::entity(), store::Predicate::equal("localFileType", int64_t{kSending}));
  if (!found) {
    foundation::log::error("ChatMessageService: the messages left unanswered could not be read: " + found.error());
    return;
  }
  if (found->empty()) return;
  for (const auto& object : *found)
    if (auto message = records_.message(object))
      message->setLocalFileType(message->msg_type().value_or(1) == 1 ? kTextNotSent : kMediaNotSent);
  foundation::log::info("ChatMessageService: " + std::to_string(found->size()) +
                        " message(s) sent without an answer before are marked not sent");
  chat_message_service_detail::saveToFile();
}

void ChatMessageService::sendText(const std::string& text, const std::shared_ptr<DSConversation>& conversation,
                                  int64_t mType, int32_t channel, int64_t mId, SendSucceededBlock succeeded,
                                  SendErrorBlock failed) {
  MAIN_THREAD_ONLY();
  // What an earlier run left unanswered is marked before this run's first message is on record.
  markUnansweredMessages();
  const int64_t messageId = mId != 0 ? mId : createmsgid();
  auto message = queryByMid(messageId);
  if (!message) message = records_.insertMessage();
  if (!message) {
    // The store refused the record: nothing is sent that the chat could not show.
    foundation::log::error("ChatMessageService: no record could be made for message " + std::to_string(messageId));
    if (failed) failed(messageId);
    return;
  }

  auto user = users_->userInfo();
  const std::string nickname = user && user->nickname ? *user->nickname : "";
  message->setDirectionType(1);
  message->setIsUnRead(false);
  message->setMsg_id(messageId);
  message->setReceive_datetime(foundation::now());
  message->setSend_datetime(foundation::now());
  message->setSender_id(user && user->userid ? foundation::integerValue(*user->userid) : 0);
  message->setSender_name(nickname);

  const chat_message_service_detail::Kind kind = chat_message_service_detail::kindOf(mType);
  message->setLocalFileType(kind.localFileType);
  if (kind.media)
    message->setLocalPath(text);
  else
    message->setMsg_content(text);
  message->setMsg_type(kind.msgType);
  message->setConversation(conversation);
  const bool saved = chat_message_service_detail::saveToFile();

  if (kind.media) {
    if (succeeded) succeeded(0, messageId, std::nullopt);
    return;
  }

  if (!saved) {
    // A text the store could not keep is not sent: the station would have a message the chat
    // loses. It stays in the conversation as not sent, and is sent when tapped again.
    message->setLocalFileType(kTextNotSent);
    if (failed) failed(messageId);
    return;
  }
  // The message's id goes with it, the same at every send of this message: a station that
  // received it before (its answer lost on the way) knows it again instead of holding it twice.
  Json params = {
      {"channel", channel}, {"dosubmit", 1}, {"msg", message->msg_content().value_or("")}, {"msg_id", messageId}};
  fun_.requestWithInfo(
      params, chat_message_service_detail::kPostTextAction, "POST",
      [message, messageId, succeeded](const ResponseModel& reply) {
        // Answered: taken, a sent text; refused, one not sent.
        if (message->localFileType() == kSending) {
          message->setLocalFileType(reply.code() == 0 ? 0 : kTextNotSent);
          chat_message_service_detail::saveToFile();
        }
        // The station's answer to a sent text, or for a refusal, its reason.
        std::optional<std::string> answer;
        if (reply.code() != 0) {
          answer = reply.refusalText();
        } else if (reply.data().is_object()) {
          auto found = reply.data().find("message");
          if (found != reply.data().end() && found->is_string()) answer = found->get<std::string>();
        }
        if (succeeded) succeeded(static_cast<int32_t>(reply.code()), messageId, answer);
      },
      // The notices outlive the request services' requests, this service perhaps not.
      [&notices = notices_, message, messageId, failed](const std::string& error) {
        if (message->localFileType() == kSending) {
          message->setLocalFileType(kTextNotSent);
          chat_message_service_detail::saveToFile();
        }
        notices.message(error);
        if (failed) failed(messageId);
      });
}

void ChatMessageService::handServerRecMsg(const std::string& text,
                                          const std::shared_ptr<DSConversation>& conversation) {
  MAIN_THREAD_ONLY();
  auto message = records_.insertMessage();
  if (!message) {
    foundation::log::error("ChatMessageService: the station's answer could not be stored");
    return;
  }
  message->setDirectionType(2);
  message->setIsUnRead(false);
  message->setMsg_id(createmsgid());
  message->setReceive_datetime(foundation::now());
  message->setSend_datetime(foundation::now());
  message->setSender_id(0);
  message->setSender_name("");
  message->setSender_headImg("");
  message->setLocalFileType(0);
  message->setMsg_content(text);
  message->setMsg_type(1);
  message->setConversation(conversation);
  chat_message_service_detail::saveToFile();
}
