// The content host's side of the sub-menu pager's tabs (data/screens.json): "a=category" answers
// the topic grid's category with its child categories, "a=lists" without "_version" the funny
// videos' category, paged. Every other category is handed to the routes installed before.
#include "station/Station.h"

#include "platform/foundation/Json.h"
#include "platform/foundation/Text.h"

#include <algorithm>

namespace station {

namespace screen_routes {

constexpr const char* kCategoryAction = "mob.php?m=mobile&c=index&a=category";
constexpr const char* kListsAction = "mob.php?m=mobile&c=index&a=lists";

// The sample data with "{{mob}}" pointing back at this station, whatever port it listens on.
Json withAddresses(const Json& sample, const std::string& mob) {
  auto filled = foundation::parseJson(foundation::replaceAll(sample.dump(), "{{mob}}", mob));
  return filled ? *filled : sample;
}

const Json* section(const Json& data, const char* name, const std::string& catid) {
  if (!data.is_object() || !data.contains(name) || !data[name].is_object()) return nullptr;
  const Json& group = data[name];
  auto it = group.find(catid);
  return it == group.end() ? nullptr : &*it;
}

// One page of a list by `page` and `pagesize` (text or number), as the content host pages lists.
Json pageOfScreenList(const Json& all, const Json& params) {
  const int64_t page = std::max<int64_t>(1, foundation::jsonInt(params, "page", 1));
  const int64_t size = std::clamp<int64_t>(foundation::jsonInt(params, "pagesize", 15), 1, 100);
  Json items = Json::array();
  for (int64_t i = (page - 1) * size; i < page * size && i < static_cast<int64_t>(all.size()); ++i)
    items.push_back(all[static_cast<size_t>(i)]);
  return {{"lists", items}, {"page", page}, {"pagesize", size}};
}

// The screen routes.
struct ScreenRoutes {
  Station& station;
  Handler otherCategories;  // the handlers installed before, which answer every other category
  Handler otherLists;

  Reply category(const Request& request) {
    const Json screens = station.data("screens");
    const Json* category = section(screens, "categories", foundation::jsonString(request.params, "catid"));
    if (!category || !category->is_object())
      return otherCategories ? otherCategories(request) : Reply::failure(1, "栏目不存在");
    return Reply::ok(withAddresses(*category, station.hostUrl("mob")));
  }

  Reply list(const Request& request) {
    const Json screens = station.data("screens");
    const Json* items = section(screens, "lists", foundation::jsonString(request.params, "catid"));
    if (!items || !items->is_array()) return otherLists ? otherLists(request) : Reply::failure(1, "栏目不存在");
    return Reply::ok(pageOfScreenList(withAddresses(*items, station.hostUrl("mob")), request.params));
  }
};

}  // namespace screen_routes

void Station::installScreenRoutes() {
  using namespace screen_routes;
  auto routes = std::make_shared<ScreenRoutes>(*this, existingAction("mob", kCategoryAction),
                                               existingAction("mob", kListsAction));
  addRoutes({
      {"mob", kCategoryAction, on(routes, &ScreenRoutes::category)},
      {"mob", kListsAction, on(routes, &ScreenRoutes::list)},
  });
}

}  // namespace station
