#pragma once

#include "platform/foundation/LazyService.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

class ChatRecords;
class DSChatMessage;
class FunService;
class UserNotice;
class UserService;
class DSConversation;

// The one writer of chat messages. It stores the user's outgoing messages (a new record, or a new
// state of one found by its id), posts texts to the station, and stores the station's answers as
// incoming texts. Pictures and voice clips are uploaded by the conversation screen; this service
// only records their states. Main thread only.
class ChatMessageService {
 public:
  // (reply code, message id, the station's answer text or none)
  using SendSucceededBlock = std::function<void(int32_t code, int64_t messageId, std::optional<std::string> answer)>;
  using SendErrorBlock = std::function<void(int64_t messageId)>;

  // The message kinds (`mType`) the caller chooses; every other value is a text.
  static constexpr int64_t kTypeText = 0;
  static constexpr int64_t kTypeVoiceSending = 2;
  static constexpr int64_t kTypeVoiceFailed = 3;
  static constexpr int64_t kTypePictureSending = 5;
  static constexpr int64_t kTypePictureFailed = 6;

  static ChatMessageService& sharedInstance();

  // Stores the message `text` (a text, or a media file's name) in `conversation` as `mType` says,
  // under `mId` (0: a new id). Media kinds answer `succeeded` (0, id, none) before returning and
  // send nothing (a medium being sent is stored as sent and not yet answered, state 7, until its
  // upload's reply gives it a state); a text is stored as sent and not yet answered (state 7),
  // posted to "/message/posttext" under its id (`msg_id`, the same when it is sent again), and
  // `succeeded` gets the reply's code and answer, the text stored first as sent (code 0, state 0)
  // or not sent (state 8). A transport failure marks it not sent, shows its text in an alert, then
  // calls `failed` with the id. A text the store cannot save is not posted: it is marked not sent
  // (state 8) and `failed` is called. At most one block runs, once.
  void sendText(const std::string& text, const std::shared_ptr<DSConversation>& conversation, int64_t mType,
                int32_t channel, int64_t mId, SendSucceededBlock succeeded, SendErrorBlock failed);
  // Stores the station's answer as the newest incoming text of `conversation`.
  void handServerRecMsg(const std::string& text, const std::shared_ptr<DSConversation>& conversation);
  // The first message of the whole store with this id, or none.
  std::shared_ptr<DSChatMessage> queryByMid(int64_t messageId);
  // A new message id (ChatRecords::newMessageId()).
  int64_t createmsgid();
  // Messages left sent and not yet answered by an earlier run (it ended before the reply) are
  // marked not sent (a text state 8, a picture or voice clip state 9), so they show the failure mark
  // and a tap sends them again. Done once per run, before this run sends anything; a screen showing
  // the chat calls it before it reads.
  void markUnansweredMessages();

  // The state of a message (text, picture or voice) sent and not yet answered.
  static constexpr int32_t kSending = 7;
  // The state of a text that was not sent (the failure mark, which sends it again when tapped).
  static constexpr int32_t kTextNotSent = 8;
  // The state of a picture or voice clip that was not sent (the failure mark, as for a text).
  static constexpr int32_t kMediaNotSent = 9;

 private:
  friend class RunningServices;
  // The station's message service, the session store whose user sends, and the run's records the
  // messages are wrapped by.
  ChatMessageService(FunService& fun, foundation::LazyService<UserService> users, const UserNotice& notices,
                     ChatRecords& records)
      : fun_(fun), users_(std::move(users)), notices_(notices), records_(records) {}
  FunService& fun_;
  foundation::LazyService<UserService> users_;
  const UserNotice& notices_;
  ChatRecords& records_;
  bool unansweredMarked_ = false;
};
