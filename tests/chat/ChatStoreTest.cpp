/*
 * Tests what the chat keeps in its store file, how message ids are issued, and how media files and
 * content codes are named and recognised. The store tests write through the service singletons,
 * drain the loop, let go of the records they hold and reopen the same file, so what they then read
 * comes from disk and not from memory. Ids come from one sequence that lasts as long as the
 * process, so expected ids are computed from a newly issued one instead of being fixed. The file
 * name and content code tests use no store.
 */
#include "ChatSupport.h"

#include "program/AppServices.h"
#include "service/message/HiDownLoadManager.h"
#include "service/message/HiLocalFilePathManager.h"
#include "service/message/specialcode.h"

#include <cmath>

using namespace chat_test;

namespace chat_store_test {

// Each test gets a store file named after itself, which openChatStore removes before opening, so
// rows from an earlier run cannot leak in. The sandbox is a member, so it exists before SetUp
// opens the store and is still there when TearDown closes it.
class ChatStoreTest : public ::testing::Test {
 protected:
  void SetUp() override { storeName = openChatStore(); }
  void TearDown() override { store::ObjectStore::cleanUpDefaultStore(); }

  testing_support::UiSandbox ui;
  // Kept so that a test can close the store and open the same file again.
  std::string storeName;
};

TEST_F(ChatStoreTest, OneConversationPerUserAndChannel) {
  auto chat = findOrCreateConversation(1001, 7, "江小鱼");
  EXPECT_EQ(findOrCreateConversation(1001, 7, "江小鱼"), chat);
  auto otherChannel = findOrCreateConversation(1001, 8, "江小鱼");
  auto otherUser = findOrCreateConversation(1002, 7, "");
  EXPECT_NE(otherChannel, chat);
  EXPECT_NE(otherUser, chat);
  EXPECT_NE(otherUser, otherChannel);
  EXPECT_EQ(ConversationService::sharedInstance().queryWithSenderId(1002, 7), otherUser);
  // A query only looks: an unknown user gives null and no conversation is made.
  EXPECT_EQ(ConversationService::sharedInstance().queryWithSenderId(1003, 7), nullptr);
  EXPECT_EQ(chat->sender_name(), "江小鱼");
  EXPECT_EQ(chat->unReadCount(), 0);
  EXPECT_EQ(chat->channel(), 7);
  EXPECT_FALSE(chat->sender_headImg());  // never set: unset, not empty
}

TEST_F(ChatStoreTest, FortyFiveMessagesComeBackInOrderAfterARestart) {
  auto chat = findOrCreateConversation(1001, 7, "江小鱼");
  auto& service = ChatMessageService::sharedInstance();
  // Odd numbers arrive as server texts and even ones leave as pictures, giving 22 answers and 23
  // pictures in one sequence.
  for (int i = 0; i < 45; ++i) {
    if (i % 2)
      service.handServerRecMsg("answer " + std::to_string(i), chat);
    else
      service.sendText(std::to_string(i) + "_pic.jpg", chat, ChatMessageService::kTypePictureSending, 7, 0, {}, {});
  }
  ui.loop.drain();
  // Dropped before the store closes, so that the checks below work on a record queried from the
  // reopened file.
  chat.reset();
  reopenChatStore(storeName);

  chat = ConversationService::sharedInstance().queryWithSenderId(1001, 7);
  ASSERT_TRUE(chat);
  auto messages = chat->chatMessage();
  ASSERT_EQ(messages.size(), 45u);
  int64_t lastId = 0;
  for (int i = 0; i < 45; ++i) {
    const auto& m = messages[size_t(i)];
    if (i % 2) {
      EXPECT_EQ(m->msg_content(), "answer " + std::to_string(i));
      EXPECT_EQ(m->directionType(), 2);
      EXPECT_FALSE(m->localPath());
    } else {
      EXPECT_EQ(m->localPath(), std::to_string(i) + "_pic.jpg");
      EXPECT_EQ(m->directionType(), 1);
      EXPECT_FALSE(m->msg_content());
    }
    // A missing id reads as 0 and fails even on the first row, since 0 is not greater than the
    // starting 0. The strict comparison also rules out duplicates.
    EXPECT_GT(m->msg_id().value_or(0), lastId) << i;
    lastId = m->msg_id().value_or(0);
    EXPECT_EQ(m->conversation(), chat);
  }
}

TEST_F(ChatStoreTest, AContextSaveAloneIsNotInTheFileAndTheNextStoreSaveBringsIt) {
  // This makes the conversation with a context save only, so the reopening below loses it.
  findOrCreateConversation(1001, 7, "江小鱼");
  reopenChatStore(storeName);
  EXPECT_EQ(ConversationService::sharedInstance().queryWithSenderId(1001, 7), nullptr);

  auto chat = findOrCreateConversation(1001, 7, "江小鱼");
  // The conversation made just above is still unsaved in the file; this save has to write it
  // together with the message.
  ChatMessageService::sharedInstance().handServerRecMsg("你好", chat);  // a store save
  ui.loop.drain();
  chat.reset();
  reopenChatStore(storeName);
  chat = ConversationService::sharedInstance().queryWithSenderId(1001, 7);
  ASSERT_TRUE(chat);
  ASSERT_EQ(chat->chatMessage().size(), 1u);
  EXPECT_EQ(chat->chatMessage()[0]->msg_content(), "你好");
}

TEST_F(ChatStoreTest, QueryByMidReturnsTheObjectAScreenHolds) {
  auto chat = findOrCreateConversation(1001, 7, "");
  auto other = findOrCreateConversation(1001, 9, "");
  int64_t id = 0;
  // The id is checked right after this call with no drain between, so the callback has to run
  // before sendText returns.
  ChatMessageService::sharedInstance().sendText(
      "1_audio.amf", other, ChatMessageService::kTypeVoiceSending, 9, 0,
      [&](int32_t, int64_t messageId, std::optional<std::string>) { id = messageId; }, {});
  ASSERT_NE(id, 0);
  auto held = other->chatMessage().at(0);
  auto& service = ChatMessageService::sharedInstance();
  EXPECT_EQ(service.queryByMid(id), held);
  // A change through the found record is what the holder sees.
  service.queryByMid(id)->setLocalFileType(9);
  EXPECT_EQ(held->localFileType(), 9);
  EXPECT_EQ(service.queryByMid(id + 1), nullptr);
  // The message went to channel 9, so the same user's chat on channel 7 must stay empty.
  EXPECT_TRUE(chat->chatMessage().empty());
}

TEST_F(ChatStoreTest, IdsStayDistinctWithinOneMillisecondAndAfterTheClockIsSetBack) {
  auto& service = ChatMessageService::sharedInstance();
  // A time past every id issued so far in this process.
  const double base = std::floor(double(service.createmsgid()) / 1000) + 100;
  // Ids are whole milliseconds: the extra 0.4 ms is cut off, so the first id is exactly base *
  // 1000.
  ui.clock.setWallTime(base + 0.0004);
  const int64_t first = service.createmsgid();
  EXPECT_EQ(first, int64_t(base) * 1000);
  // The download manager draws from the same sequence as the message service, so its id must fall
  // between the two around it.
  const int64_t second = HiDownLoadManager::sharedInstance().useTimeStampAsId();
  const int64_t third = service.createmsgid();
  EXPECT_GT(second, first);
  EXPECT_GT(third, second);
  ui.clock.setWallTime(base - 3600);  // the clock is set back an hour
  // The clock alone would now give an id 3,600,000 lower than base * 1000, so the sequence has to
  // go on from the last id issued.
  EXPECT_GT(service.createmsgid(), third);
  // Later than everything issued, ids are the clock's milliseconds again.
  ui.clock.setWallTime(base + 1000 + 0.0125);
  // 0.0125 s is 12.5 ms, cut to 12.
  EXPECT_EQ(service.createmsgid(), (int64_t(base) + 1000) * 1000 + 12);
}

TEST_F(ChatStoreTest, NewIdsFollowTheLargestStoredId) {
  // A store written when the clock ran ahead: its ids are read once when ids are next made.
  const int64_t ahead = ChatMessageService::sharedInstance().createmsgid() + 1'000'000'000;
  const std::string name = storeName + ".ahead";
  {
    // A second store, separate from the default one, writes the file; its scope ends before the
    // default store opens the same file.
    store::ObjectStore db;
    ASSERT_TRUE(
        db.open(foundation::paths::join(foundation::paths::applicationSupport(), name), {DSChatMessage::entity()}));
    db.create(DSChatMessage::entity())->setInteger("msg_id", ahead);
    ASSERT_TRUE(db.saveAndWait());
  }
  reopenChatStore(name);
  // The clock is still far behind the stored id, so the next id is one past it and not the current
  // time.
  EXPECT_EQ(ChatMessageService::sharedInstance().createmsgid(), ahead + 1);
}

// Records are wrapped for one run of the application object: one kept past it finds nothing through
// the run's records (which have ended), and the next run wraps the same rows afresh.
TEST_F(ChatStoreTest, ARecordHeldPastItsApplicationObjectReachesNothingOfIt) {
  // Declared outside the block so that both records outlive the application object made inside it.
  std::shared_ptr<DSConversation> keptChat;
  std::shared_ptr<DSChatMessage> keptMessage;
  {
    AppServices another;
    // Each application object opens its store, as a start does.
    reopenChatStore(storeName);
    keptChat = findOrCreateConversation(1001, 7, "江小鱼");
    ChatMessageService::sharedInstance().handServerRecMsg("晚上好", keptChat);
    ui.loop.drain();
    ASSERT_EQ(keptChat->chatMessage().size(), 1u);
    keptMessage = keptChat->chatMessage().front();
    EXPECT_EQ(keptMessage->conversation(), keptChat);
  }
  EXPECT_EQ(keptMessage->conversation(), nullptr);
  EXPECT_TRUE(keptChat->chatMessage().empty());
  EXPECT_EQ(keptMessage->msg_content(), "晚上好");  // the row itself is still there to read

  reopenChatStore(storeName);
  auto chat = ConversationService::sharedInstance().queryWithSenderId(1001, 7);
  ASSERT_TRUE(chat);
  // The old record is still held, so its address cannot have been reused: a different pointer
  // means a newly made wrapper for the same row.
  EXPECT_NE(chat, keptChat);
  ASSERT_EQ(chat->chatMessage().size(), 1u);
  EXPECT_EQ(chat->chatMessage().front()->conversation(), chat);
}

TEST(ChatFiles, MediaFileNames) {
  auto& paths = HiLocalFilePathManager::sharedInstance();
  EXPECT_EQ(paths.hiMessageAudioFilePath("1765600000123"), "1765600000123_audio.amf");
  EXPECT_EQ(paths.hiMessageImgFilePath("1765600000123"), "1765600000123_pic.jpg");
  EXPECT_EQ(paths.getDocumentsPath(), foundation::paths::home() + "/Documents");
  // An empty name gives the folder with its trailing slash, not an empty path.
  EXPECT_EQ(paths.getFullPath(""), paths.getDocumentsPath() + "/");
  EXPECT_EQ(paths.getFullPath("a_pic.jpg"), paths.getDocumentsPath() + "/a_pic.jpg");
  // No slash is added between the temporary folder and the file name, so any separator has to come
  // from temporary() itself.
  EXPECT_EQ(paths.hiTempAudioRecordFilePath("42"), "file://" + foundation::paths::temporary() + "tmp_42.caf");
}

TEST(ChatFiles, ContentSentinels) {
  // The length is passed because the bytes begin with zeros; without it the string would end at
  // the first one and be empty.
  const std::string recving("\x00\x00\xAA\xFF\x00\x00\x00\xFF", 8), failed("\x00\x00\xBB\xFF\x00\x00\x11\xFF", 8);
  EXPECT_TRUE(isImgRecvingCode(recving));
  EXPECT_FALSE(isImgRecvErrCode(recving));
  EXPECT_TRUE(isImgRecvErrCode(failed));
  EXPECT_FALSE(isImgRecvingCode(failed));
  EXPECT_FALSE(isImgRecvingCode(recving + '\0'));  // 9 bytes beginning with the sentinel
  // Only the last byte differs, so a comparison of just the leading bytes would wrongly match.
  EXPECT_FALSE(isImgRecvingCode(std::string("\x00\x00\xAA\xFF\x00\x00\x00\xFE", 8)));
  EXPECT_TRUE(isSoundRecvingCode(1234567890));
  // The code must be recognised as a floating-point number as well as an integer.
  EXPECT_TRUE(isSoundRecvingCode(1234567890.0));
  EXPECT_TRUE(isSoundRecvErrCode(1234567891));
  EXPECT_FALSE(isSoundRecvingCode(1234567891));
  EXPECT_FALSE(isSoundRecvErrCode(60));
}

}  // namespace chat_store_test
