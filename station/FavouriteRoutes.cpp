// Favourites on the content host: each signed-in user's marked items, kept with the user's record
// (and with it across restarts). "addfavorite" marks an item and hands back the mark's record id; "favorite" either
// lists a page of marks (when asked for a page) or removes marks by record id ("7" or "7,9,12"). A listed mark is the
// item it names, with the record id as its `id` and the item's id as `contentid`.
#include "station/Station.h"

#include "platform/foundation/Text.h"

#include <algorithm>

namespace station {

namespace {

constexpr const char* kAddAction = "mob.php?m=mobile&c=member&a=addfavorite&_version=v2";
constexpr const char* kFavouriteAction = "mob.php?m=mobile&c=member&a=favorite&_version=v2";
constexpr const char* kFavourites = "favorites";
constexpr int64_t kFavouriteRefused = 1;
constexpr int64_t kFavouritePageSize = 15;
// How many sample marks a user starts with when the station hands out samples.
constexpr size_t kSampleMarks = 20;

std::string favouriteText(const Json& object, const char* key) { return foundation::jsonString(object, key); }

Reply favouriteFailure(int64_t code, const std::string& message) {
  Reply r = Reply::failure(code, message);
  r.body["data"] = {{"message", message}};
  return r;
}

// The favourite routes.
struct FavouriteRoutes {
  Station& station;

  Reply add(const Request& request) {
    const std::string id = favouriteText(request.params, "id");
    const std::string catid = favouriteText(request.params, "catid");
    if (id.empty()) return favouriteFailure(kFavouriteRefused, "收藏失败");
    return station.withSignedInUser(request.params, [&](Json& user) {
      Json& marks = station.userMarks(user, kFavourites);
      for (const Json& mark : marks)
        if (favouriteText(mark, "id") == id)
          return Reply::ok({{"ifinfavorite", favouriteText(mark, "record")}, {"message", "已收藏"}});
      // Record ids grow per user and are never reused, so a stale id can only miss.
      const int64_t next = foundation::jsonInt(user, "favorites_next") + 1;
      user["favorites_next"] = next;
      const std::string record = std::to_string(next);
      marks.push_back({{"record", record}, {"id", id}, {"catid", catid}, {"inputtime", station.nowTime()}});
      return Reply::ok({{"ifinfavorite", record}, {"message", "收藏成功"}});
    });
  }

  Reply favourites(const Request& request) {
    return station.marksAction(request, kFavourites, {"取消收藏失败", "收藏不存在", "取消收藏成功"});
  }
};

}  // namespace

Json& Station::userMarks(Json& user, const char* key) const {
  if (user.contains(key) && user[key].is_array()) return user[key];
  user[key] = Json::array();
  if (!options_.sampleMarks) return user[key];
  // The first news samples of every category, oldest mark first, so the newest lists first.
  const Json lists = data("lists");
  const std::string next = std::string(key) + "_next";
  int64_t record = foundation::jsonInt(user, next.c_str());
  std::vector<Json> picked;
  if (lists.is_object())
    for (const auto& [catid, items] : lists.items()) {
      if (!items.is_array()) continue;
      for (const Json& item : items) {
        if (picked.size() >= kSampleMarks) break;
        if (item.is_object()) picked.push_back({{"id", favouriteText(item, "id")}, {"catid", catid}});
      }
    }
  for (auto it = picked.rbegin(); it != picked.rend(); ++it) {
    Json mark = *it;
    mark["record"] = std::to_string(++record);
    mark["inputtime"] = nowTime() - record * 3600;
    user[key].push_back(std::move(mark));
  }
  user[next] = record;
  return user[key];
}

Json Station::markedItem(const Json& mark) const {
  const std::string id = favouriteText(mark, "id");
  const std::string catid = favouriteText(mark, "catid");
  Json item;
  const Json lists = data("lists");
  if (lists.is_object())
    for (const auto& [cat, items] : lists.items()) {
      if (!items.is_array() || !item.is_null()) continue;
      for (const Json& sample : items)
        if (sample.is_object() && favouriteText(sample, "id") == id) {
          item = news_routes::replyItem(sample, nowTime(), hostUrl("mob"));
          break;
        }
    }
  // An on-demand programme is marked from its own page: the catalogue's items hold it.
  if (item.is_null()) {
    const auto vodFile = sample("vod");
    const Json& vod = sampleOrNull(vodFile);
    if (vod.is_object() && vod.contains("items") && vod["items"].is_array())
      for (const Json& sample : vod["items"])
        if (sample.is_object() && favouriteText(sample, "id") == id) {
          item = news_routes::replyItem(sample, nowTime(), hostUrl("mob"));
          break;
        }
  }
  if (item.is_null()) item = {{"title", "内容 " + id}, {"contenttype", "2"}, {"catid", catid}};
  item["id"] = favouriteText(mark, "record");
  item["contentid"] = id;
  if (!catid.empty()) item["catid"] = catid;
  item["ifinfavorite"] = favouriteText(mark, "record");
  item["inputtime"] = mark.value("inputtime", Json(0));
  return item;
}

Reply Station::marksAction(const Request& request, const char* key, const MarkTexts& texts) const {
  if (request.params.contains("page")) {
    const int64_t page = std::max<int64_t>(1, foundation::jsonInt(request.params, "page"));
    int64_t size = foundation::jsonInt(request.params, "pagesize");
    if (size < 1 || size > 100) size = kFavouritePageSize;
    return withSignedInUser(request.params, [&](Json& user) {
      const Json& marks = userMarks(user, key);
      Json lists = Json::array();
      // Newest first, as the user's lists read.
      for (int64_t i = static_cast<int64_t>(marks.size()) - 1 - (page - 1) * size, n = 0; i >= 0 && n < size; --i, ++n)
        lists.push_back(markedItem(marks[static_cast<size_t>(i)]));
      return Reply::ok({{"lists", lists}});
    });
  }
  std::vector<std::string> records = foundation::split(favouriteText(request.params, "id"), ",");
  std::erase(records, std::string());
  if (records.empty()) return favouriteFailure(kFavouriteRefused, texts.noIds);
  return withSignedInUser(request.params, [&](Json& user) {
    Json& marks = userMarks(user, key);
    Json kept = Json::array();
    for (const Json& mark : marks)
      if (std::find(records.begin(), records.end(), favouriteText(mark, "record")) == records.end())
        kept.push_back(mark);
    if (kept.size() == marks.size()) return favouriteFailure(kFavouriteRefused, texts.missing);
    marks = std::move(kept);
    return Reply::ok({{"message", texts.removed}}, texts.removed);
  });
}

std::string Station::favouriteRecord(const Json& params, const std::string& itemId) const {
  std::string record;
  if (itemId.empty()) return record;
  withSignedInUser(params, [&](Json& user) {
    for (const Json& mark : userMarks(user, kFavourites))
      if (favouriteText(mark, "id") == itemId) record = favouriteText(mark, "record");
    return Reply::ok(Json::object());
  });
  return record;
}

void Station::installFavouriteRoutes() {
  auto routes = std::make_shared<FavouriteRoutes>(*this);
  addRoutes({
      {"mob", kAddAction, on(routes, &FavouriteRoutes::add)},
      {"mob", kFavouriteAction, on(routes, &FavouriteRoutes::favourites)},
  });
}

}  // namespace station
