#pragma once

#include "pubservice/PubServiceFixture.h"

#include "platform/ui/Alert.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace topics_test {

using pubservice_test::kIndexAction;
using pubservice_test::kListsAction;
inline constexpr const char* kCategoryAction = "mob.php?m=mobile&c=index&a=category&_version=v2";
inline constexpr const char* kTopicKeys = "catid,catname,child,description,image,itv_setting,itv_other,full_path";

// Sample items for replies the test writes itself.
inline Json topicItem(int id, int contenttype = 2, const std::string& videourl = "") {
  return Json{{"id", std::to_string(id)},
              {"catid", "900"},
              {"title", "条目" + std::to_string(id)},
              {"thumb", "http://pictures.test/" + std::to_string(id) + ".png"},
              {"contenttype", std::to_string(contenttype)},
              {"videourl", videourl},
              {"full_path", "首页/专题"}};
}
inline Json topicItems(int count, int contenttype = 2, int firstId = 1) {
  Json items = Json::array();
  for (int i = 0; i < count; ++i) items.push_back(topicItem(firstId + i, contenttype));
  return items;
}
inline Json listStyle(const std::string& value) { return Json{{"type", "list_style"}, {"value", value}}; }
inline Json detImg(const std::string& icon) { return Json{{"type", "det_img"}, {"value", ""}, {"icon", icon}}; }

// The sample station on a free port as the content host, virtual time, a screen 375 × 667.
class TopicWorld : public pubservice_test::PubServiceWorld {
 protected:
  void SetUp() override {
    PubServiceWorld::SetUp();
    setScreenWidth(375, 667);
  }
  // The actions of the requests so far, in order.
  std::vector<std::string> actions() const {
    std::vector<std::string> out;
    for (auto& r : station.requestLog()) out.push_back(r.action);
    return out;
  }
  // Pushes the screen as the root of a navigation stack in the window and lets it load.
  void show(const ui::ViewControllerRef& screen) {
    nav = showInNavigation(screen);
    settle();
  }
  // Replaces the list action: the pages of `items`, as many a page as the request asks for.
  void serveList(Json items) {
    station.addAction("mob", kListsAction, [items](const station::Request& request) {
      const int64_t page = foundation::jsonInt(request.params, "page", 1);
      const int64_t size = foundation::jsonInt(request.params, "pagesize", 20);
      Json out = Json::array();
      for (int64_t i = (page - 1) * size; i < page * size && i < static_cast<int64_t>(items.size()); ++i)
        out.push_back(items[static_cast<size_t>(i)]);
      return station::Reply::ok({{"lists", out}});
    });
  }
  // Replaces the category action with one category node.
  void serveCategory(Json now) {
    station.addAction("mob", kCategoryAction, [now](const station::Request&) {
      return station::Reply::ok({{"now", now}});
    });
  }
  // A reply the request layer reads as refused, with the server's message in `data`.
  static station::Reply refusal(const std::string& message) { return station::Reply::failure(1, message); }
  // Points the content host at a port nobody listens on: every request then fails in transport.
  static void unplug() { MobService::sharedInstance().setHostName("http://127.0.0.1:9/mob/"); }
  std::string alertText() const {
    auto alert = sb.driver.alert();
    return alert ? alert->message() : std::string();
  }
};

}  // namespace topics_test
