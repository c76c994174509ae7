// The content host's topic side: "a=category&_version=v2" answers a topic's own category (its
// name, description, picture and display options) and "a=category_index&_version=v2" a large
// topic with its child categories, each with its first `_ck_c_num` items. Topics and their children
// are the entries of data/category_index.json whose `children` name other entries by id; their
// items are the lists of data/lists.json, served by the list action as the news pages get them.
#include "station/Station.h"

#include "platform/foundation/Json.h"
#include "platform/foundation/Text.h"

#include <algorithm>

namespace station {

namespace topic_routes {

constexpr const char* kCategoryAction = "mob.php?m=mobile&c=index&a=category&_version=v2";
constexpr const char* kCategoryIndexAction = "mob.php?m=mobile&c=index&a=category_index&_version=v2";
constexpr const char* kListsAction = "mob.php?m=mobile&c=index&a=lists&_version=v2";
constexpr int64_t kDefaultItemsPerChild = 4;
constexpr int64_t kMostItemsPerChild = 100;

// A category entry as a reply shows it: without its children and items, addresses made whole.
Json categoryNode(const Json& entry, const std::string& mob) {
  Json node = entry;
  node.erase("children");
  node.erase("lists");
  auto filled = foundation::parseJson(foundation::replaceAll(node.dump(), "{{mob}}", mob));
  return filled && filled->is_object() ? *filled : node;
}

// A large topic names its children by id; other entries (the store's banner) carry whole nodes.
bool namesChildren(const Json& entry) {
  if (!entry.is_object() || !entry.contains("children") || !entry["children"].is_array()) return false;
  const Json& children = entry["children"];
  return !children.empty() &&
         std::all_of(children.begin(), children.end(), [](const Json& c) { return c.is_string(); });
}

Reply refused() { return Reply::failure(1, "栏目不存在"); }

// The topic routes.
struct TopicRoutes {
  Station& station;
  Handler otherIndexes;  // the category index installed before, which answers every other category
  Handler lists;         // the category lists, whose first page each child shows

  Reply category(const Request& request) {
    const Json categories = station.data("category_index");
    const std::string catid = foundation::jsonString(request.params, "catid");
    if (!categories.is_object() || !categories.contains(catid) || !categories[catid].is_object()) return refused();
    return Reply::ok({{"now", categoryNode(categories[catid], station.hostUrl("mob"))}});
  }

  Reply categoryIndex(const Request& request) {
    const Json categories = station.data("category_index");
    const std::string catid = foundation::jsonString(request.params, "catid");
    const Json entry = categories.is_object() ? categories.value(catid, Json()) : Json();
    if (!namesChildren(entry)) return otherIndexes ? otherIndexes(request) : refused();
    const int64_t count = std::clamp<int64_t>(foundation::jsonInt(request.params, "_ck_c_num", kDefaultItemsPerChild),
                                              0, kMostItemsPerChild);
    const std::string mob = station.hostUrl("mob");
    Json children = Json::array();
    for (const auto& id : entry["children"]) {
      const std::string childId = id.get<std::string>();
      if (!categories.contains(childId) || !categories[childId].is_object()) continue;
      Json child = categoryNode(categories[childId], mob);
      Json items = Json::array();
      if (lists && count > 0) {
        // The child's first page, exactly as its own list would show it.
        Request page = request;
        page.params = {{"catid", childId}, {"page", 1}, {"pagesize", count}};
        const Reply reply = lists(page);
        const auto data = reply.body.find("data");
        if (foundation::jsonInt(reply.body, "code", 1) == 0 && data != reply.body.end() && data->is_object())
          items = data->value("lists", Json::array());
      }
      child["lists"] = items;
      children.push_back(child);
    }
    Json topic = categoryNode(entry, mob);
    topic["children"] = children;
    return Reply::ok(topic);
  }
};

}  // namespace topic_routes

void Station::installTopicRoutes() {
  namespace tr = topic_routes;
  auto routes = std::make_shared<tr::TopicRoutes>(*this, existingAction("mob", tr::kCategoryIndexAction),
                                                  existingAction("mob", tr::kListsAction));
  addRoutes({
      {"mob", tr::kCategoryAction, on(routes, &tr::TopicRoutes::category)},
      {"mob", tr::kCategoryIndexAction, on(routes, &tr::TopicRoutes::categoryIndex)},
  });
}

}  // namespace station
