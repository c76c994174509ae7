// The user's prizes on the fun host: the exchange records and the won items, paged newest first;
// the renewal of a record's code; the claim of a won item. The records live in the station's prize
// book, which the store's exchange (and the games) add to; the samples are data/prizes.json.
#include "station/PrizeBook.h"
#include "station/Station.h"

#include "platform/foundation/Text.h"

#include <algorithm>

namespace station {

namespace {

constexpr int64_t kPrizeRefused = 1;
constexpr int64_t kPrizePageSize = 15;
constexpr int64_t kPrizeLargestPageSize = 100;

// The prize screens read a refusal's text under `data.message`.
Reply prizeRefusal(const std::string& message) { return Reply::failure(kPrizeRefused, message); }

std::string prizeParam(const Json& params, const char* key) { return foundation::jsonString(params, key); }

Reply prizePage(const Json& rows) { return Reply::ok({{"lists", rows}}); }

// The account host's own refusals (no session) carry no `data`; the prize screens read one.
Reply withPrizeData(Reply reply) {
  if (!reply.body.contains("data") && reply.body.contains("message"))
    reply.body["data"] = {{"message", reply.body["message"]}};
  return reply;
}

// The prize routes.
struct PrizeRoutes {
  Station& station;

  // A page of the signed-in user's exchange records or won items.
  Reply list(const Request& request, bool exchanges) {
    return withPrizeData(station.withSignedInUser(request.params, [&](Json& user) {
      const int64_t page = std::max<int64_t>(1, foundation::jsonInt(request.params, "page", 1));
      const int64_t size = std::clamp<int64_t>(foundation::jsonInt(request.params, "pagesize", kPrizePageSize), 1,
                                               kPrizeLargestPageSize);
      const std::string userid = foundation::jsonString(user, "userid");
      return prizePage(exchanges ? station.prizeBook().exchangePage(userid, page, size)
                                 : station.prizeBook().wonPage(userid, page, size));
    }));
  }
  Reply exchangeRecords(const Request& request) { return list(request, true); }
  Reply wonItems(const Request& request) { return list(request, false); }

  Reply renewCode(const Request& request) {
    return withPrizeData(station.withSignedInUser(request.params, [&](Json& user) {
      switch (
          station.prizeBook().renewCode(foundation::jsonString(user, "userid"), prizeParam(request.params, "fre_id"))) {
        case PrizeBook::Outcome::Done: return Reply::ok({{"message", "刷新成功"}}, "刷新成功");
        case PrizeBook::Outcome::Expired: return prizeRefusal("奖品已过期，不能刷新");
        case PrizeBook::Outcome::Collected: return prizeRefusal("奖品已领取，不能刷新");
        case PrizeBook::Outcome::NoCode: return prizeRefusal("该奖品没有验证码");
        default: return prizeRefusal("奖品不存在");
      }
    }));
  }

  // A claim: a prize collected at a pick-up point needs a phone number, a delivered one an address
  // (as the store's exchange checks it).
  Reply claim(const Request& request) {
    return withPrizeData(station.withSignedInUser(request.params, [&](Json& user) {
      const std::string mobile = prizeParam(request.params, "mobile");
      const std::string uoid = prizeParam(request.params, "uoid");
      auto check = [&](const Json& won) -> std::optional<std::string> {
        if (foundation::jsonString(won, "fa_way") == "定点兑换")
          return mobile.empty() ? std::optional<std::string>("请输入手机号码") : std::nullopt;
        if (uoid.empty() || uoid == "0") return "请选择收货地址";
        return std::nullopt;
      };
      const auto claim = station.prizeBook().claim(foundation::jsonString(user, "userid"),
                                                   prizeParam(request.params, "frig_id"), check, station.nowTime());
      switch (claim.outcome) {
        case PrizeBook::Outcome::Done: return Reply::ok({{"message", "领取成功"}}, "领取成功");
        case PrizeBook::Outcome::Expired: return prizeRefusal("奖品已过期");
        case PrizeBook::Outcome::Refused: return prizeRefusal(claim.refusal);
        default: return prizeRefusal("奖品不存在或已领取");
      }
    }));
  }
};

}  // namespace

void Station::installPrizeRoutes() {
  prizeBook_->setSampleLoader([this] {
    auto text = foundation::parseJson(foundation::replaceAll(data("prizes").dump(), "{{mob}}", hostUrl("mob")));
    return text ? *text : Json();
  });
  prizeBook_->setKeeper([this] { return keptState("prizes"); },
                        [this](const Json& book) { keepState("prizes", book); });

  auto routes = std::make_shared<PrizeRoutes>(*this);
  addRoutes({
      {"fun", "award/exchangerecord", on(routes, &PrizeRoutes::exchangeRecords)},
      {"fun", "award/itemgetrecord", on(routes, &PrizeRoutes::wonItems)},
      {"fun", "award/renewcode", on(routes, &PrizeRoutes::renewCode)},
      {"fun", "award/itemget", on(routes, &PrizeRoutes::claim)},
  });
}

}  // namespace station
