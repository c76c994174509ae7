/*
 * Sends chat messages through the message service and checks three places: the callbacks, the
 * request log of the sample station and the stored record. A test first sets `chat`, then calls
 * send(), and for a message that goes over the network waits with waitFor() before reading the
 * outcome. Voice and other file kinds are answered during the call and stay local. A refusal by
 * the station arrives as a success with a non-zero code, while the failure callback is for a
 * broken transport.
 */
#include "ChatSupport.h"

#include "platform/ui/Alert.h"

using namespace chat_test;

namespace chat_service_test {

// What one send answered.
struct Sent {
  // Counters instead of flags, so that a second answer is noticed. The code starts at -1, which
  // keeps a real 0 apart from no answer.
  int successes = 0, failures = 0;
  int32_t code = -1;
  int64_t id = 0;
  std::optional<std::string> answer;
};

class ChatMessageServiceTest : public ChatTest {
 protected:
  // The callbacks hold their own reference to the result, so a late answer still has somewhere to
  // write. An mId of 0 stores a new record under a fresh id; the id of a stored record rewrites
  // that one.
  std::shared_ptr<Sent> send(const std::string& text, int64_t mType, int64_t mId = 0, int32_t channel = 7) {
    auto sent = std::make_shared<Sent>();
    ChatMessageService::sharedInstance().sendText(
        text, chat, mType, channel, mId,
        [sent](int32_t code, int64_t id, std::optional<std::string> answer) {
          ++sent->successes;
          sent->code = code;
          sent->id = id;
          sent->answer = std::move(answer);
        },
        [sent](int64_t id) {
          ++sent->failures;
          sent->id = id;
        });
    return sent;
  }
  // A failed ASSERT here leaves this helper but not the test that called it.
  void waitFor(const std::shared_ptr<Sent>& sent) {
    ASSERT_TRUE(ui.loop.runUntil([&] { return sent->successes + sent->failures > 0; }, 10)) << "no answer";
    // Runs what is still queued after the first answer, so that a second callback would be counted
    // below.
    ui.loop.drain();
    EXPECT_EQ(sent->successes + sent->failures, 1) << "answered more than once";
  }

  // Has to be set before send(), which passes it on as it is.
  std::shared_ptr<DSConversation> chat;
};

TEST_F(ChatMessageServiceTest, MessageKindTable) {
  loginAsSample();
  chat = findOrCreateConversation(1001, 7, "江小鱼");
  struct Case {
    int64_t mType;
    int32_t msgType, state;
    bool posted;
  };
  // Kinds 2 and 3 share message type 3, and 5 and 6 share type 2; within each pair the state is 7
  // or 9. The kinds 7 and -1 are stored and posted like plain text.
  const Case cases[] = {{0, 1, 0, true},  {2, 3, 7, false}, {3, 3, 9, false}, {5, 2, 7, false},
                        {6, 2, 9, false}, {7, 1, 0, true},  {-1, 1, 0, true}};
  for (const auto& c : cases) {
    station.clearRequestLog();
    const std::string text = c.posted ? "第" + std::to_string(c.mType) + "条留言" : "17_audio.amf";
    // The step gives each record a time of its own. `before` is read after it, because the record
    // must carry the time of the send, not that of the answer.
    ui.clock.advance(1.5);
    const double before = foundation::now();
    auto sent = send(text, c.mType);
    if (!c.posted) {
      // Answered before the call returned; nothing goes to the station.
      EXPECT_EQ(sent->successes, 1) << c.mType;
      EXPECT_EQ(sent->code, 0);
      EXPECT_FALSE(sent->answer);
      ui.loop.drain();
      EXPECT_TRUE(funRequests("/message/posttext").empty()) << c.mType;
    } else {
      waitFor(sent);
      EXPECT_EQ(sent->code, 0) << c.mType;
      EXPECT_EQ(sent->answer, "主持人已收到您的留言，感谢参与互动！");
      auto posts = funRequests("/message/posttext");
      ASSERT_EQ(posts.size(), 1u) << c.mType;
      EXPECT_EQ(posts[0].method, "POST");
      // The double slash is part of the expected target. Only the first 23 characters are
      // compared, since the query follows.
      EXPECT_EQ(posts[0].target.substr(0, 23), "/fun//message/posttext?");
      EXPECT_EQ(posts[0].params["channel"], 7);
      EXPECT_EQ(posts[0].params["dosubmit"], 1);
      EXPECT_EQ(posts[0].params["msg"], text);
      EXPECT_EQ(posts[0].params["msg_id"], sent->id);
    }
    auto record = ChatMessageService::sharedInstance().queryByMid(sent->id);
    ASSERT_TRUE(record) << c.mType;
    EXPECT_EQ(record->msg_type(), c.msgType) << c.mType;
    EXPECT_EQ(record->localFileType(), c.state) << c.mType;
    // Words go to msg_content and a file name to localPath; the other field must stay unset.
    EXPECT_EQ(c.posted ? record->msg_content() : record->localPath(), text) << c.mType;
    EXPECT_FALSE(c.posted ? record->localPath() : record->msg_content()) << c.mType;
    EXPECT_EQ(record->directionType(), 1);
    EXPECT_EQ(record->isUnRead(), false);
    EXPECT_EQ(record->sender_id(), 1001);
    EXPECT_EQ(record->sender_name(), "江小鱼");
    EXPECT_EQ(record->send_datetime(), before);
    EXPECT_EQ(record->receive_datetime(), before);
    EXPECT_EQ(chat->chatMessage().back(), record);
  }
  EXPECT_EQ(chat->chatMessage().size(), std::size(cases));
}

TEST_F(ChatMessageServiceTest, ASendUnderAnExistingIdRewritesThatRecordInPlace) {
  loginAsSample();
  chat = findOrCreateConversation(1001, 7, "江小鱼");
  auto first = send("1_audio.amf", ChatMessageService::kTypeVoiceSending);
  // A second message after the first shows whether the rewrite keeps its place: a record added
  // anew would make three messages, and one moved to the end would not be messages[0].
  send("第二条", 0);
  ui.clock.advance(30);
  auto again = send("1_audio.amf", ChatMessageService::kTypeVoiceFailed, first->id);
  EXPECT_EQ(again->id, first->id);
  auto messages = chat->chatMessage();
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[0]->msg_id(), first->id);
  EXPECT_EQ(messages[0]->localFileType(), 9);
  EXPECT_EQ(messages[0]->send_datetime(), foundation::now());
  // The text message may still be on its way, so the test lets its post arrive before ending. The
  // outcome of the wait is not checked.
  ui.loop.runUntil([&] { return !funRequests("/message/posttext").empty(); }, 10);
}

TEST_F(ChatMessageServiceTest, TheAnswerIsStoredAfterTheUsersMessage) {
  loginAsSample();
  chat = findOrCreateConversation(1001, 7, "江小鱼");
  auto sent = send("我想点歌：茉莉花", 0);
  waitFor(sent);
  EXPECT_EQ(sent->answer, "您的点歌已收到，稍后为您播出！");
  // The screen stores the answer it was given.
  ChatMessageService::sharedInstance().handServerRecMsg(*sent->answer, chat);
  // A closing remark gets no answer.
  auto closing = send("谢谢。", 0);
  waitFor(closing);
  EXPECT_EQ(closing->code, 0);
  EXPECT_FALSE(closing->answer);
  ui.loop.drain();

  // The store is reopened and the conversation fetched anew, so the checks below read what was
  // saved and not the objects used for sending. Three messages are expected, as the closing remark
  // got no answer to store.
  reopenChatStore(storeName);
  chat = ConversationService::sharedInstance().queryWithSenderId(1001, 7);
  ASSERT_TRUE(chat);
  auto messages = chat->chatMessage();
  ASSERT_EQ(messages.size(), 3u);
  EXPECT_EQ(messages[0]->msg_content(), "我想点歌：茉莉花");
  EXPECT_EQ(messages[1]->msg_content(), "您的点歌已收到，稍后为您播出！");
  EXPECT_EQ(messages[1]->directionType(), 2);
  EXPECT_EQ(messages[1]->sender_id(), 0);
  EXPECT_EQ(messages[1]->sender_name(), "");
  EXPECT_EQ(messages[1]->sender_headImg(), "");
  EXPECT_EQ(messages[1]->localFileType(), 0);
  EXPECT_EQ(messages[1]->msg_type(), 1);
  // The answer's id must be greater than that of the message it follows.
  EXPECT_GT(messages[1]->msg_id(), messages[0]->msg_id());
  EXPECT_EQ(messages[2]->msg_content(), "谢谢。");
}

TEST_F(ChatMessageServiceTest, RefusalsComeBackAsCodesWithoutAnAlert) {
  chat = findOrCreateConversation(0, 7, "");
  auto signedOut = send("你好", 0);
  waitFor(signedOut);
  // Being signed out is reported through the success callback, with code 1 and the reason as the
  // answer.
  EXPECT_EQ(signedOut->code, 1);
  EXPECT_EQ(signedOut->answer, "请先登录");
  auto record = ChatMessageService::sharedInstance().queryByMid(signedOut->id);
  EXPECT_EQ(record->sender_id(), 0);
  EXPECT_EQ(record->sender_name(), "");
  // Stored as not sent by the time the caller hears of it.
  EXPECT_EQ(record->localFileType(), ChatMessageService::kTextNotSent);

  loginAsSample();
  auto empty = send("", 0);
  waitFor(empty);
  EXPECT_EQ(empty->code, 1);
  EXPECT_EQ(empty->answer, "消息内容不能为空");
  // Covers both refusals: telling the user is left to the caller, unlike the transport failure in
  // the next test.
  EXPECT_TRUE(ui::AlertView::visibleAlerts().empty());
}

TEST_F(ChatMessageServiceTest, ATransportFailureAlertsOnceAndFailsOnce) {
  loginAsSample();
  chat = findOrCreateConversation(1001, 7, "江小鱼");
  // The host is read while the station still runs and set again after the stop, so the request
  // goes to an address where nothing answers.
  const std::string funHost = station.hostUrl("fun");
  station.stop();
  FunService::sharedInstance().setHostName(funHost);
  auto sent = send("有人吗", 0);
  waitFor(sent);
  EXPECT_EQ(sent->failures, 1);
  EXPECT_EQ(sent->successes, 0);
  auto alerts = ui::AlertView::visibleAlerts();
  ASSERT_EQ(alerts.size(), 1u);
  EXPECT_EQ(alerts[0]->title(), "温馨提示");
  EXPECT_FALSE(alerts[0]->message().empty());
  // The message is not lost with the failed request: its record stays, marked as not sent.
  auto record = ChatMessageService::sharedInstance().queryByMid(sent->id);
  ASSERT_TRUE(record);
  EXPECT_EQ(record->localFileType(), ChatMessageService::kTextNotSent);
}

}  // namespace chat_service_test
