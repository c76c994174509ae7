#pragma once

#include "request/RequestSupport.h"

#include "lib/DataCenter/class/netService/FunService.h"
#include "platform/foundation/Paths.h"
#include "platform/store/ObjectStore.h"
#include "service/message/ChatMessageService.h"
#include "service/message/ChatRecords.h"
#include "service/message/ConversationService.h"
#include "service/message/DSChatMessage.h"
#include "service/message/DSConversation.h"
#include "station/Station.h"
#include "support/TempDir.h"
#include "support/UiSandbox.h"

#include <gtest/gtest.h>

#include <string>

namespace chat_test {

// The chat's store opened as the program opens it, in a file of its own for each test.
inline std::string openChatStore() {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = std::string("chat_") + info->test_suite_name() + "_" + info->name() + ".sqlite";
  for (char& c : name)
    if (c == '/') c = '_';
  foundation::paths::removePath(foundation::paths::join(foundation::paths::applicationSupport(), name));
  EXPECT_TRUE(store::ObjectStore::setupDefaultStore(name, {DSConversation::entity(), DSChatMessage::entity()}));
  return name;
}

// Closes and opens the store again, as a restart of the program does; unsaved changes are gone.
inline void reopenChatStore(const std::string& name) {
  store::ObjectStore::cleanUpDefaultStore();
  ASSERT_TRUE(store::ObjectStore::setupDefaultStore(name, {DSConversation::entity(), DSChatMessage::entity()}));
}

// The conversation screen's rule: find the user's chat with the channel, or make it (context save).
inline std::shared_ptr<DSConversation> findOrCreateConversation(int64_t userId, int32_t channel,
                                                                const std::string& nickname) {
  if (auto found = ConversationService::sharedInstance().queryWithSenderId(userId, channel)) return found;
  auto made = ChatRecords::sharedInstance().insertConversation();
  made->setSender_name(nickname);
  made->setSender_id(userId);
  made->setReceive_id(userId);
  made->setUnReadCount(0);
  made->setChannel(channel);
  EXPECT_TRUE(store::ObjectStore::defaultStore().saveContext());
  return made;
}

// A UI world, the station on a free port with the user and fun hosts set, and the chat's store.
class ChatTest : public ::testing::Test {
 protected:
  void SetUp() override {
    request_test::setUpRequestState();
    foundation::UserDefaults::standard().setBool("isInstall", true);
    ASSERT_TRUE(station.start(0));
    UserService::sharedInstance().setHostName(station.hostUrl("user") + "v2/api/");
    FunService::sharedInstance().setHostName(station.hostUrl("fun"));
    storeName = openChatStore();
  }
  void TearDown() override {
    station.stop();
    UserService::sharedInstance().removeUserInfo();
  }

  void loginAsSample() { loginAs("jiangxiaoyu", "yu123456"); }
  void loginAs(const std::string& name, const std::string& password) {
    auto a = std::make_shared<request_test::Answers>();
    UserService::sharedInstance().login(name, password, "", request_test::recordResponse(a, ui.loop),
                                        request_test::recordError(a, ui.loop));
    request_test::waitFor(ui.loop, a);
    ASSERT_TRUE(a->gotResponse) << a->error;
    ASSERT_TRUE(UserService::sharedInstance().isLogin());
  }

  // Requests the station saw for an action of the fun host.
  std::vector<station::Request> funRequests(const std::string& action) const {
    std::vector<station::Request> out;
    for (const auto& r : station.requestLog())
      if (r.host == "fun" && r.action.substr(0, r.action.find('?')) == action) out.push_back(r);
    return out;
  }

  // A station on a folder of its own, so that a test can read what it kept (`keptState`).
  static station::Station::Options keptIn(const testing_support::TempDir& folder) {
    station::Station::Options options;
    options.stateDir = folder.path();
    return options;
  }

  testing_support::UiSandbox ui;
  testing_support::TempDir stationFolder;
  station::Station station{keptIn(stationFolder)};
  std::string storeName;
};

}  // namespace chat_test
