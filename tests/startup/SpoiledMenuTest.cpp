// Start-up against a side-menu tree whose numbers are out of range: never a blank main screen. A
// tree whose envelope code is spoiled is a failed step (the start-up view stays, with its retry);
// one whose entries' numbers are spoiled still builds the shell from the entries it can show.
#include "BootFixture.h"

#include "lib/DataCenter/MenuModel.h"
#include "lib/DataCenter/NotificationNames.h"
#include "platform/net/HttpClient.h"

#include <cstdint>
#include <limits>

namespace boot_test {
namespace {

using notifications::kConfigMenuNotification;

// Every number of the value, and every text that is a whole number, becomes `spoiled`.
Json spoilNumbers(const Json& value, const Json& spoiled) {
  if (value.is_object() || value.is_array()) {
    Json out = value;
    for (auto& element : out) element = spoilNumbers(element, spoiled);
    return out;
  }
  if (value.is_number()) return spoiled;
  if (value.is_string()) {
    const auto& text = value.get_ref<const std::string&>();
    if (!text.empty() && text.find_first_not_of("0123456789") == std::string::npos) return spoiled;
  }
  return value;
}

class SpoiledMenuTest : public BootTest {};

TEST_F(SpoiledMenuTest, OutOfRangeNumbersNeverLeaveABlankMainScreen) {
  const std::vector<std::pair<const char*, Json>> values = {
      {"2^63", Json(uint64_t{9223372036854775808ull})},
      {"2^31-1", Json(int64_t{2147483647})},
      {"negative", Json(int64_t{-5})},
      {"1e308", Json(1e308)},
  };
  for (const auto& [name, spoiled] : values) {
    for (bool codeToo : {true, false}) {
      SCOPED_TRACE(std::string(name) + (codeToo ? ", code too" : ", entries only"));
      startNewInstallation();
      foundation::UserDefaults::standard().setBool(kVersion, true);
      restartStation();
      const Json menus = spoilNumbers(station().data("menus"), spoiled);
      station().addAction("config", AdvertStartView::kMenusAction, [menus, spoiled, codeToo](const station::Request&) {
        station::Reply reply = station::Reply::ok(menus);
        if (codeToo) reply.body = spoilNumbers(reply.body, spoiled);
        return reply;
      });
      NotificationCounter posts({kConfigMenuNotification});
      launch();
      auto view = startView();
      ASSERT_TRUE(view);
      if (codeToo) {
        ASSERT_TRUE(waitFor([&] { return !requests(AdvertStartView::kMenusAction).empty() && !view->isRunning(); }));
        // A failed step: the start-up view stays with its retry, and nothing is built on a tree
        // that did not arrive.
        EXPECT_EQ(startView(), view);
        EXPECT_TRUE(view->isRetryScheduled());
        EXPECT_TRUE(delegate->menuArr().empty());
        EXPECT_TRUE(requests(AdvertStartView::kAdvertAction).empty());
        EXPECT_EQ(posts.count(kConfigMenuNotification), 0);
      } else {
        ASSERT_TRUE(waitForAdvertReply());
        EXPECT_EQ(delegate->menuArr().size(), station().data("menus").size());
        ASSERT_TRUE(delegate->menuController());
        loop.advance(4);
        EXPECT_FALSE(startView());
        // The shell shows its first page, the news with its channel tabs.
        EXPECT_TRUE(waitFor([&] { return driver.isShowing("要闻"); })) << driver.dump();
      }
      // What the shell asked for is answered while this station still serves it.
      EXPECT_TRUE(waitFor([] { return net::HttpClient::shared().pendingRequests() == 0; }));
    }
  }
}

}  // namespace
}  // namespace boot_test
