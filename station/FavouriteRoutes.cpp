// Favourites on the content host: each signed-in user's marked items, kept with the user's record in
// memory. "addfavorite" marks an item and hands back the mark's record id; "favorite" either lists a
// page of marks (when asked for a page) or removes marks by record id ("7" or "7,9,12").
#include "station/Station.h"

#include "platform/foundation/Text.h"

#include <algorithm>

namespace station {

namespace {

constexpr const char* kAddAction = "mob.php?m=mobile&c=member&a=addfavorite&_version=v2";
constexpr const char* kFavouriteAction = "mob.php?m=mobile&c=member&a=favorite&_version=v2";
constexpr int64_t kFavouriteRefused = 1;
constexpr int64_t kFavouritePageSize = 15;

std::string favouriteText(const Json& object, const char* key) { return foundation::jsonString(object, key); }

Json& marksOf(Json& user) {
  if (!user.contains("favorites") || !user["favorites"].is_array()) user["favorites"] = Json::array();
  return user["favorites"];
}

Reply favouriteFailure(int64_t code, const std::string& message) {
  Reply r = Reply::failure(code, message);
  r.body["data"] = {{"message", message}};
  return r;
}

}  // namespace

std::string Station::favouriteRecord(const Json& params, const std::string& itemId) const {
  std::string record;
  if (itemId.empty()) return record;
  withSignedInUser(params, [&](Json& user) {
    for (const Json& mark : marksOf(user))
      if (favouriteText(mark, "id") == itemId) record = favouriteText(mark, "record");
    return Reply::ok(Json::object());
  });
  return record;
}

void Station::installFavouriteRoutes() {
  addAction("mob", kAddAction, [this](const Request& request) {
    const std::string id = favouriteText(request.params, "id");
    const std::string catid = favouriteText(request.params, "catid");
    if (id.empty()) return favouriteFailure(kFavouriteRefused, "收藏失败");
    return withSignedInUser(request.params, [&](Json& user) {
      Json& marks = marksOf(user);
      for (const Json& mark : marks)
        if (favouriteText(mark, "id") == id)
          return Reply::ok({{"ifinfavorite", favouriteText(mark, "record")}, {"message", "已收藏"}});
      // Record ids grow per user and are never reused, so a stale id can only miss.
      const int64_t next = foundation::jsonInt(user, "favorite_next") + 1;
      user["favorite_next"] = next;
      const std::string record = std::to_string(next);
      marks.push_back({{"record", record}, {"id", id}, {"catid", catid}, {"inputtime", nowTime()}});
      return Reply::ok({{"ifinfavorite", record}, {"message", "收藏成功"}});
    });
  });

  addAction("mob", kFavouriteAction, [this](const Request& request) {
    if (request.params.contains("page")) {
      const int64_t page = std::max<int64_t>(1, foundation::jsonInt(request.params, "page"));
      int64_t size = foundation::jsonInt(request.params, "pagesize");
      if (size < 1 || size > 100) size = kFavouritePageSize;
      return withSignedInUser(request.params, [&](Json& user) {
        const Json& marks = marksOf(user);
        Json lists = Json::array();
        // Newest first, as a favourites list reads.
        for (int64_t i = static_cast<int64_t>(marks.size()) - 1 - (page - 1) * size, n = 0; i >= 0 && n < size; --i, ++n) {
          const Json& mark = marks[static_cast<size_t>(i)];
          lists.push_back({{"id", favouriteText(mark, "id")},
                           {"catid", favouriteText(mark, "catid")},
                           {"ifinfavorite", favouriteText(mark, "record")},
                           {"inputtime", mark.value("inputtime", Json(0))}});
        }
        return Reply::ok({{"lists", lists}});
      });
    }
    std::vector<std::string> records = foundation::split(favouriteText(request.params, "id"), ",");
    std::erase(records, std::string());
    if (records.empty()) return favouriteFailure(kFavouriteRefused, "取消收藏失败");
    return withSignedInUser(request.params, [&](Json& user) {
      Json& marks = marksOf(user);
      Json kept = Json::array();
      for (const Json& mark : marks)
        if (std::find(records.begin(), records.end(), favouriteText(mark, "record")) == records.end())
          kept.push_back(mark);
      if (kept.size() == marks.size()) return favouriteFailure(kFavouriteRefused, "收藏不存在");
      marks = std::move(kept);
      return Reply::ok({{"message", "取消收藏成功"}}, "取消收藏成功");
    });
  });
}

}  // namespace station
