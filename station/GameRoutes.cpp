// The shake game on the fun host: the channel list, the announcements, the channel draw, the event
// rooms (info, access code, draw); and the maker's merchant form and game portal pages. Every user
// runs through a fixed cycle of results, so that a walk through the game meets each of them: 5
// 小Pemmo credited to the balance, no win, an item won (added to the prize book's won items), and
// the day's limit (code 25000). The samples are data/game.json.
#include "station/PrizeBook.h"
#include "station/Station.h"

#include "platform/foundation/Text.h"

#include <chrono>
#include <map>
#include <mutex>

namespace station {

namespace {

constexpr int64_t kGameRefused = 1;
constexpr int64_t kGameDayLimit = 25000;
constexpr int64_t kGoldWon = 5;
constexpr int kGameCycleLength = 4;
constexpr const char* kDayLimitMessage = "今日摇奖次数已用完，去Zolla掌柜看看吧";

std::string gameText(const Json& object, const char* key) { return foundation::jsonString(object, key); }

// Where each user is in the cycle of results, per game (the channel draw, each room); kept across
// restarts, so a restart gives no one a new day's draws.
struct GameCycle {
  std::mutex mutex;
  std::map<std::string, int> next;
  bool restored = false;
};

int64_t gameNow() {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// The user's first currency account, made when the record has none.
Json& goldAccount(Json& user) {
  if (!user.contains("mymoney") || !user["mymoney"].is_array() || user["mymoney"].empty() ||
      !user["mymoney"][0].is_object())
    user["mymoney"] = Json::array({{{"fum_id", "1"}, {"fum_gold", "0"}, {"fum_gold_total", "0"}}});
  return user["mymoney"][0];
}

Reply gamePage(const std::string& title, const std::string& body) {
  Reply r;
  r.raw = "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>" + title + "</title></head><body><h3>" + title +
          "</h3>" + body + "</body></html>";
  r.contentType = "text/html; charset=utf-8";
  return r;
}

// The game routes' state: where each user is in the cycle, and the handlers.
struct GameRoutes {
  Station& station;
  GameCycle cycle;

  // The maker's pages the game page links to: the merchant sign-up form and the game portal.
  Reply merchantForm(const Request&) {
    return gamePage("商家加入", "<p>请留下商家名称与联系电话，我们会尽快与您联系。</p>");
  }
  Reply gamePortal(const Request&) { return gamePage("Morvane游戏", "<p>更多游戏，敬请期待。</p>"); }

  int step(const std::string& key) {
    std::lock_guard lock(cycle.mutex);
    if (!cycle.restored) {
      cycle.restored = true;
      if (auto kept = station.keptState("game_cycle"); kept && kept->is_object())
        for (const auto& [k, v] : kept->items())
          if (v.is_number_integer()) cycle.next[k] = v.get<int>();
    }
    const int result = cycle.next[key]++ % kGameCycleLength;
    station.keepState("game_cycle", cycle.next);
    return result;
  }
  Json game() {
    auto text =
        foundation::parseJson(foundation::replaceAll(station.data("game").dump(), "{{mob}}", station.hostUrl("mob")));
    return text && text->is_object() ? *text : Json::object();
  }

  Reply channels(const Request&) {
    const Json sample = game();
    if (!sample.contains("channels") || !sample["channels"].is_object())
      return Reply::failure(kGameRefused, "暂无频道");
    return Reply::ok(sample["channels"]);
  }

  Reply announcements(const Request&) {
    const Json sample = game();
    return Reply::ok(sample.value("announcements", Json::array()));
  }
  Reply roomAnnouncements(const Request& request) {
    const Json sample = game();
    const std::string room = gameText(request.params, "roomid");
    const Json rooms = sample.value("room_announcements", Json::object());
    return Reply::ok(rooms.is_object() && rooms.contains(room) ? rooms[room] : Json::array());
  }

  // One draw for the signed-in user: the next result of the user's cycle for that game.
  Reply draw(Json& user, const std::string& gameKey) {
    const std::string userid = gameText(user, "userid");
    switch (step(userid + "|" + gameKey)) {
      case 0: {
        Json& account = goldAccount(user);
        for (const char* key : {"fum_gold", "fum_gold_total"})
          account[key] = std::to_string(foundation::integerValue(gameText(account, key)) + kGoldWon);
        return Reply::ok({{"num", kGoldWon},
                          {"message", "恭喜获得" + std::to_string(kGoldWon) + "个小Pemmo"},
                          {"soundid", ""},
                          {"type", "gold"},
                          {"rtime", 0}});
      }
      case 1:
        return Reply::ok(
            {{"num", 0}, {"message", "很遗憾，再接再厉！"}, {"soundid", ""}, {"type", "gold"}, {"rtime", 0}});
      case 2: {
        const Json sample = game();
        const std::string wanted = gameText(sample, "prize_item");
        auto store = foundation::parseJson(
            foundation::replaceAll(station.data("store").dump(), "{{mob}}", station.hostUrl("mob")));
        Json item;
        if (store && store->is_object() && (*store)["items"].is_array())
          for (const auto& it : (*store)["items"])
            if (gameText(it, "fa_id") == wanted) item = it;
        if (!item.is_object()) return Reply::failure(kGameRefused, "奖品已发完");
        const int64_t now = gameNow();
        station.prizeBook().addWonItem(userid, item, "摇一摇", "2027-12-31", now);
        const auto pictures = foundation::split(gameText(item, "fa_pics"), ";;");
        return Reply::ok({{"num", 1},
                          {"message", "恭喜获得" + gameText(item, "fa_title")},
                          {"soundid", ""},
                          {"type", "item"},
                          {"rtime", 0},
                          {"itemimg", pictures.empty() ? "" : pictures.front()}});
      }
      default: return Reply::failure(kGameDayLimit, kDayLimitMessage);
    }
  }

  Reply shake(const Request& request) {
    return station.withSignedInUser(request.params, [&](Json& user) {
      if (gameText(request.params, "channel").empty()) return Reply::failure(kGameRefused, "请选择频道");
      return draw(user, "channel");
    });
  }

  Reply roomInfo(const Request& request) {
    const Json rooms = game().value("rooms", Json::object());
    const std::string room = gameText(request.params, "roomid");
    if (!rooms.is_object() || !rooms.contains(room)) return Reply::failure(kGameRefused, "活动房间不存在");
    return Reply::ok(rooms[room]);
  }

  // The access code of a locked room; an open room takes any.
  bool codeAccepted(const std::string& room, const std::string& code) {
    const Json codes = game().value("room_codes", Json::object());
    if (!codes.is_object() || !codes.contains(room)) return true;
    return gameText(codes, room.c_str()) == code;
  }
  Reply checkCode(const Request& request) {
    const std::string code = gameText(request.params, "password");
    if (code.empty() || !codeAccepted(gameText(request.params, "roomid"), code))
      return Reply::failure(kGameRefused, "验证码错误");
    return Reply::ok({{"message", "验证成功"}}, "验证成功");
  }

  Reply roomGame(const Request& request) {
    return station.withSignedInUser(request.params, [&](Json& user) {
      const Json rooms = game().value("rooms", Json::object());
      const std::string room = gameText(request.params, "roomid");
      if (!rooms.is_object() || !rooms.contains(room)) return Reply::failure(kGameRefused, "活动房间不存在");
      if (!codeAccepted(room, gameText(request.params, "password")))
        return Reply::failure(kGameRefused, "请先输入验证码");
      const int64_t cost = foundation::integerValue(gameText(rooms[room], "fc_ispay"));
      if (cost > 0) {
        Json& account = goldAccount(user);
        const int64_t balance = foundation::integerValue(gameText(account, "fum_gold"));
        if (balance < cost) return Reply::failure(kGameRefused, "小Pemmo不足");
        account["fum_gold"] = std::to_string(balance - cost);
      }
      return draw(user, "room" + room);
    });
  }
};

}  // namespace

void Station::installGameRoutes() {
  auto routes = std::make_shared<GameRoutes>(*this);
  addRoutes({
      {"maker", "index.php?m=formguide*", on(routes, &GameRoutes::merchantForm), Signing::None},
      {"maker", "games/index.html", on(routes, &GameRoutes::gamePortal), Signing::None},
      {"fun", "systemdata/channel", on(routes, &GameRoutes::channels)},
      {"fun", "award/announcement", on(routes, &GameRoutes::announcements)},
      {"fun", "single/announcement", on(routes, &GameRoutes::roomAnnouncements)},
      {"fun", "game/shake", on(routes, &GameRoutes::shake)},
      {"fun", "single/getroominfo", on(routes, &GameRoutes::roomInfo)},
      {"fun", "single/chkpass", on(routes, &GameRoutes::checkCode)},
      {"fun", "/single/chkpass", on(routes, &GameRoutes::checkCode)},
      {"fun", "single/game", on(routes, &GameRoutes::roomGame)},
  });
}

}  // namespace station
