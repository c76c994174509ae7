// The on-demand video items of the content record action ("a=show"): a series of twelve numbered
// episodes, a series of titled talks and three single films, all on the sample film. Ids that are not
// on-demand items go to the handler registered before.
#include "station/SampleItems.h"
#include "station/Station.h"

#include "platform/foundation/Json.h"
#include "platform/foundation/Text.h"

namespace station {

namespace {

constexpr const char* kVodShowAction = "mob.php?m=mobile&c=index&a=show&_version=v2";

}  // namespace

namespace vod_routes {

Json replyItem(const Json& entry, int64_t now, const std::string& mob) {
  auto filled = foundation::parseJson(foundation::replaceAll(entry.dump(), "{{mob}}", mob));
  Json record = filled && filled->is_object() ? *filled : entry;
  // Times of the sample are ages, so that the item always reads as recent.
  record["inputtime"] = now - foundation::jsonInt(record, "input_ago");
  record["updatetime"] = now - foundation::jsonInt(record, "update_ago");
  record.erase("input_ago");
  record.erase("update_ago");
  return record;
}

// The on-demand items' route.
struct VodRoutes {
  Station& station;
  Handler earlier;  // the item handler installed before, which answers every other item

  Reply show(const Request& request) {
    const std::string id = foundation::jsonString(request.params, "id");
    const std::string catid = foundation::jsonString(request.params, "catid");
    const Json sample = station.data("vod");
    if (!id.empty() && sample.is_object() && sample.contains("items") && sample["items"].is_array()) {
      const std::string mob = station.hostUrl("mob");
      for (const Json& entry : sample["items"]) {
        if (!entry.is_object() || foundation::jsonString(entry, "id") != id) continue;
        if (!catid.empty() && foundation::jsonString(entry, "catid") != catid) continue;
        Json record = vod_routes::replyItem(entry, station.nowTime(), mob);
        const std::string mark = station.favouriteRecord(request.params, id);
        record["ifinfavorite"] = mark.empty() ? "0" : mark;
        return Reply::ok(record);
      }
    }
    return earlier ? earlier(request) : Reply::failure(1, "内容不存在");
  }
};

}  // namespace vod_routes

void Station::installVodRoutes() {
  using namespace vod_routes;
  auto routes = std::make_shared<VodRoutes>(*this, existingAction("mob", kVodShowAction));
  addRoutes({
      {"mob", kVodShowAction, on(routes, &VodRoutes::show)},
  });
}

}  // namespace station
