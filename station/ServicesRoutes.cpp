// The content host's regional pages: the traffic-camera categories and cameras (data/traffic.json),
// the live picture of a camera, and the hall of fame's people by tab (data/fame.json). Their
// lists are the content lists without "_version", paged like the others.
#include "station/Station.h"

#include "platform/foundation/Json.h"
#include "platform/foundation/Text.h"

#include <algorithm>

namespace station {

namespace services_routes {

constexpr const char* kShowAction = "mob.php?m=mobile&c=index&a=show&_version=v2";

// The sample data with "{{mob}}" pointing back at this station, whatever port it listens on.
Json pointedAt(const Json& data, const std::string& mob) {
  auto text = foundation::parseJson(foundation::replaceAll(data.dump(), "{{mob}}", mob));
  return text ? *text : Json();
}

// One page of a list, as the content host pages every list.
Json pageOf(const Json& all, const Json& params) {
  const int64_t page = std::max<int64_t>(1, foundation::jsonInt(params, "page", 1));
  const int64_t size = std::clamp<int64_t>(foundation::jsonInt(params, "pagesize", 15), 1, 100);
  Json items = Json::array();
  for (int64_t i = (page - 1) * size; i < page * size && i < static_cast<int64_t>(all.size()); ++i)
    items.push_back(all[static_cast<size_t>(i)]);
  return {{"lists", items}, {"page", page}, {"pagesize", size}};
}

// The cameras of a category as a list hands them out: without the stream the live picture uses.
const Json* camerasOf(const Json& traffic, const std::string& catid) {
  if (!traffic.is_object()) return nullptr;
  for (const auto& parent : traffic)
    if (parent.is_object() && parent.contains("children") && parent["children"].is_array())
      for (const auto& category : parent["children"])
        if (foundation::jsonString(category, "catid") == catid && category.contains("cameras") &&
            category["cameras"].is_array())
          return &category["cameras"];
  return nullptr;
}

constexpr const char* kCategoryAction = "mob.php?m=mobile&c=index&a=category";

// The traffic cameras' and the hall of fame's routes.
struct ServicesRoutes {
  Station& station;
  Handler channels;  // the category handler installed before: a news home's channels
  Handler earlier;   // the item handler installed before

  // The child categories of a category: the camera categories under the traffic page's entry.
  // Other categories (a news home's channels) are answered as before.
  Reply category(const Request& request) {
    const Json traffic = station.data("traffic");
    const std::string catid = foundation::jsonString(request.params, "catid");
    if (!traffic.is_object() || !traffic.contains(catid) || !traffic[catid].is_object())
      return channels ? channels(request) : Reply::failure(1, "栏目不存在");
    Json category = traffic[catid];
    for (auto& child : category["children"]) child.erase("cameras");
    return Reply::ok(category);
  }

  // The older content list: the cameras of a camera category, or the people of a hall-of-fame tab.
  Reply list(const Request& request) {
    const std::string catid = foundation::jsonString(request.params, "catid");
    const std::string mob = station.hostUrl("mob");
    const Json traffic = pointedAt(station.data("traffic"), mob);
    if (const Json* cameras = camerasOf(traffic, catid)) {
      Json listed = *cameras;
      for (auto& camera : listed) camera.erase("stream");
      return Reply::ok(pageOf(listed, request.params));
    }
    const Json fame = pointedAt(station.data("fame"), mob);
    if (fame.is_object() && fame.contains(catid) && fame[catid].is_array())
      return Reply::ok(pageOf(fame[catid], request.params));
    return Reply::failure(1, "栏目不存在");
  }

  // A camera's live picture through the content record the live page asks for; any other record
  // is answered as before.
  Reply show(const Request& request) {
    const std::string catid = foundation::jsonString(request.params, "catid");
    const std::string id = foundation::jsonString(request.params, "id");
    const std::string mob = station.hostUrl("mob");
    const Json traffic = station.data("traffic");
    if (const Json* cameras = camerasOf(traffic, catid)) {
      for (const auto& camera : *cameras) {
        const std::string contentid = foundation::jsonString(camera, "contentid");
        if (id.empty() || id != (contentid.empty() ? foundation::jsonString(camera, "id") : contentid)) continue;
        Json live = pointedAt(camera, mob);
        const std::string stream = foundation::jsonString(live, "stream");
        live.erase("stream");
        live["ios_url"] = mob + "media/live/" + stream + ".m3u8?wsTime=" + std::to_string(station.nowTime());
        live["android_url"] = live["ios_url"];
        live["ios_url_hf"] = mob + "media/live/" + stream + ".m3u8";
        live["android_url_hf"] = live["ios_url_hf"];
        return Reply::ok(live);
      }
      return Reply::failure(1, "内容不存在");
    }
    return earlier ? earlier(request) : Reply::failure(1, "内容不存在");
  }
};

}  // namespace services_routes

void Station::installServicesRoutes() {
  using namespace services_routes;
  auto routes = std::make_shared<ServicesRoutes>(*this, existingAction("mob", kCategoryAction),
                                                 existingAction("mob", kShowAction));
  addRoutes({
      {"mob", kCategoryAction, on(routes, &ServicesRoutes::category)},
      {"mob", "mob.php?m=mobile&c=index&a=lists", on(routes, &ServicesRoutes::list)},
      {"mob", kShowAction, on(routes, &ServicesRoutes::show)},
  });
}

}  // namespace station
