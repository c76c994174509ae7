// The content host's public-service side (data/pub_service.json): the categories of the mini pages
// and the hub's banners answer the paged list action with their category (`nowcat`), and the
// collections answer "category_index" with their child categories and each child's first items.
// Every other category's list stays the news side's.
#include "station/Station.h"

#include "platform/foundation/Json.h"
#include "platform/foundation/Text.h"

#include <algorithm>

namespace station {

namespace pub_service_routes {

constexpr const char* kListsAction = "mob.php?m=mobile&c=index&a=lists&_version=v2";
constexpr const char* kCategoryIndexAction = "mob.php?m=mobile&c=index&a=category_index&_version=v2";

// A sample text with the content host's address filled in.
Json fillAddresses(const Json& sample, const std::string& mob) {
  auto filled = foundation::parseJson(foundation::replaceAll(sample.dump(), "{{mob}}", mob));
  return filled ? *filled : sample;
}

// One sample item as a reply carries it, dated from its age.
Json dated(Json item, int64_t now) {
  if (item.is_object() && item.contains("ago")) {
    const int64_t ago = foundation::jsonInt(item, "ago");
    item["inputtime"] = std::to_string(now - ago);
    item["updatetime"] = std::to_string(now - ago);
    item.erase("ago");
  }
  return item;
}

const Json* category(const Json& data, const std::string& catid) {
  if (!data.is_object() || !data.contains("lists") || !data["lists"].is_object()) return nullptr;
  const Json& lists = data["lists"];
  auto it = lists.find(catid);
  if (it == lists.end() || !it->is_object()) return nullptr;
  return &*it;
}

// The public-service pages' routes.
struct PubServiceRoutes {
  Station& station;
  Handler news;          // the news lists, which answer every other category
  Handler otherIndexes;  // the category index installed before, which answers every other collection

  Reply lists(const Request& request) {
    const Json data = station.data("pub_service");
    const std::string catid = foundation::jsonString(request.params, "catid");
    const Json* cat = category(data, catid);
    if (!cat) {
      if (news) return news(request);
      Reply r = Reply::failure(1, "栏目不存在");
      r.body["data"] = {{"message", "栏目不存在"}};
      return r;
    }
    const Json all = cat->value("lists", Json::array());
    const int64_t page = std::max<int64_t>(1, foundation::jsonInt(request.params, "page", 1));
    const int64_t size = std::clamp<int64_t>(foundation::jsonInt(request.params, "pagesize", 20), 1, 100);
    const int64_t now = station.nowTime();
    const std::string mob = station.hostUrl("mob");
    Json items = Json::array();
    for (int64_t i = (page - 1) * size; i < page * size && i < static_cast<int64_t>(all.size()); ++i)
      items.push_back(dated(fillAddresses(all[static_cast<size_t>(i)], mob), now));
    return Reply::ok({{"lists", items},
                      {"nowcat", fillAddresses(cat->value("nowcat", Json::object()), mob)},
                      {"page", page},
                      {"pagesize", size}});
  }

  Reply categoryIndex(const Request& request) {
    const Json data = station.data("pub_service");
    const std::string catid = foundation::jsonString(request.params, "catid");
    const Json collections = data.is_object() ? data.value("collections", Json::object()) : Json::object();
    if (!collections.is_object() || !collections.contains(catid) || !collections[catid].is_object()) {
      if (otherIndexes) return otherIndexes(request);
      Reply r = Reply::failure(1, "栏目不存在");
      r.body["data"] = {{"message", "栏目不存在"}};
      return r;
    }
    const Json& collection = collections[catid];
    const int64_t count = std::clamp<int64_t>(foundation::jsonInt(request.params, "_ck_c_num", 10), 0, 100);
    const int64_t now = station.nowTime();
    const std::string mob = station.hostUrl("mob");
    Json children = Json::array();
    for (const auto& childId : collection.value("children", Json::array())) {
      if (!childId.is_string()) continue;
      const Json* child = category(data, childId.get<std::string>());
      if (!child) continue;
      Json node = fillAddresses(child->value("nowcat", Json::object()), mob);
      Json items = Json::array();
      const Json all = child->value("lists", Json::array());
      for (int64_t i = 0; i < count && i < static_cast<int64_t>(all.size()); ++i)
        items.push_back(dated(fillAddresses(all[static_cast<size_t>(i)], mob), now));
      node["lists"] = items;
      children.push_back(node);
    }
    return Reply::ok(
        {{"nowcat", fillAddresses(collection.value("nowcat", Json::object()), mob)}, {"children", children}});
  }
};

}  // namespace pub_service_routes

void Station::installPubServiceRoutes() {
  using namespace pub_service_routes;
  auto routes = std::make_shared<PubServiceRoutes>(*this, existingAction("mob", kListsAction),
                                                   existingAction("mob", kCategoryIndexAction));
  addRoutes({
      {"mob", kListsAction, on(routes, &PubServiceRoutes::lists)},
      {"mob", kCategoryIndexAction, on(routes, &PubServiceRoutes::categoryIndex)},
  });
}

}  // namespace station
