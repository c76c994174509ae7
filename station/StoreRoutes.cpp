// The points store on the fun host: the item lists and details of data/store.json, the exchange
// that spends the signed-in user's currency and leaves an exchange record with a pick-up code in
// the prize book, and the public share page of an item; and the store banner category
// ("category_index") of the content host, from data/category_index.json.
#include "station/PrizeBook.h"
#include "station/Station.h"

#include "platform/foundation/Text.h"

#include <algorithm>

namespace station {

namespace {

constexpr int64_t kRefused = 1;
constexpr int64_t kDefaultPageSize = 15;
constexpr int64_t kLargestPageSize = 100;
constexpr const char* kPickUpWay = "定点兑换";

// The store screens read a refusal's text under `data.message`.
Reply storeFailure(int64_t code, const std::string& message) {
  Reply r = Reply::failure(code, message);
  r.body["data"] = {{"message", message}};
  return r;
}

std::string storeText(const Json& object, const char* key) { return foundation::jsonString(object, key); }

std::string htmlEscape(const std::string& text) {
  std::string out;
  for (char c : text) switch (c) {
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '&': out += "&amp;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += c;
    }
  return out;
}

// The items with their stock as exchanges leave it (the stock is kept across restarts). The
// exchanges made go to the prize book.
struct StoreState {
  std::mutex mutex;
  bool loaded = false;
  Json items = Json::array();

  Json* item(const std::string& id) {
    for (auto& it : items)
      if (storeText(it, "fa_id") == id) return &it;
    return nullptr;
  }
};

// What a client sees of an item: everything but the station's own list tag.
Json shown(const Json& item) {
  Json out = item;
  out.erase("tag");
  return out;
}

// The store routes' state: the items with their stock, and the handlers.
struct StoreRoutes {
  Station& station;
  StoreState store;

  // Read on first use, so a test's data folder counts; picture addresses point back at this
  // station whatever port it listens on.
  void load() {
    if (store.loaded) return;
    store.loaded = true;
    Json sample = station.data("store");
    if (!sample.is_object() || !sample["items"].is_array()) return;
    auto text =
        foundation::parseJson(foundation::replaceAll(sample["items"].dump(), "{{mob}}", station.hostUrl("mob")));
    if (text && text->is_array()) store.items = *text;
    // Only the stock is kept: the samples may change between runs.
    if (auto kept = station.keptState("store_stock"); kept && kept->is_object())
      for (auto& item : store.items)
        if (auto it = kept->find(storeText(item, "fa_id")); it != kept->end() && it->is_string())
          item["fa_store"] = *it;
  }

  Reply categoryIndex(const Request& request) {
    Json categories = station.data("category_index");
    const std::string catid = foundation::jsonString(request.params, "catid");
    if (!categories.is_object() || !categories.contains(catid) || !categories[catid].is_object())
      return storeFailure(kRefused, "栏目不存在");
    auto text =
        foundation::parseJson(foundation::replaceAll(categories[catid].dump(), "{{mob}}", station.hostUrl("mob")));
    return text ? Reply::ok(*text) : storeFailure(kRefused, "栏目不存在");
  }

  Reply itemList(const Request& request) {
    std::lock_guard lock(store.mutex);
    load();
    const std::string tag = storeText(request.params, "tag");
    const int64_t page = std::max<int64_t>(1, foundation::jsonInt(request.params, "page", 1));
    const int64_t size =
        std::clamp<int64_t>(foundation::jsonInt(request.params, "pagesize", kDefaultPageSize), 1, kLargestPageSize);
    Json chosen = Json::array();
    for (const auto& item : store.items)
      if (tag.empty() || storeText(item, "tag") == tag) chosen.push_back(shown(item));
    Json pageItems = Json::array();
    for (int64_t i = (page - 1) * size; i < page * size && i < static_cast<int64_t>(chosen.size()); ++i)
      pageItems.push_back(chosen[static_cast<size_t>(i)]);
    return Reply::ok(pageItems);
  }

  Reply itemInfo(const Request& request) {
    std::lock_guard lock(store.mutex);
    load();
    const Json* item = store.item(storeText(request.params, "fa_id"));
    if (!item) return storeFailure(kRefused, "奖品不存在");
    return Reply::ok(Json::array({shown(*item)}));
  }

  // The exchange: the session, the item, the stock and the balance are checked in that order; a
  // good exchange takes price × quantity from the balance, lowers the stock and leaves an exchange
  // record with a six-digit pick-up code in the prize book.
  Reply exchange(const Request& request) {
    Reply reply = station.withSignedInUser(request.params, [&](Json& user) {
      std::lock_guard lock(store.mutex);
      load();
      Json* item = store.item(storeText(request.params, "itemid"));
      if (!item) return storeFailure(kRefused, "奖品不存在");
      if (storeText(*item, "fa_exchange") != "1" || storeText(*item, "fa_hide") == "1")
        return storeFailure(kRefused, "该奖品暂不能兑换");
      const int64_t count = foundation::jsonInt(request.params, "changenum");
      if (count < 1) return storeFailure(kRefused, "请输入数量");
      const std::string mobile = storeText(request.params, "mobile");
      if (mobile.empty()) return storeFailure(kRefused, "请填写手机号码");
      const bool pickUp = storeText(*item, "fa_way") == kPickUpWay;
      if (!pickUp && storeText(request.params, "uoid") == "0") return storeFailure(kRefused, "请选择收货地址");
      const int64_t stock = foundation::integerValue(storeText(*item, "fa_store"));
      if (stock < count) return storeFailure(kRefused, "库存不足");
      if (!user.contains("mymoney") || !user["mymoney"].is_array() || user["mymoney"].empty() ||
          !user["mymoney"][0].is_object())
        return storeFailure(kRefused, "小Pemmo不足");
      Json& account = user["mymoney"][0];
      const int64_t balance = foundation::integerValue(storeText(account, "fum_gold"));
      int64_t cost = 0;
      if (__builtin_mul_overflow(foundation::integerValue(storeText(*item, "fa_gold")), count, &cost) || cost > balance)
        return storeFailure(kRefused, "小Pemmo不足");
      account["fum_gold"] = std::to_string(balance - cost);
      account["fum_exchange_times"] =
          std::to_string(foundation::integerValue(storeText(account, "fum_exchange_times")) + 1);
      (*item)["fa_store"] = std::to_string(stock - count);
      Json stocks = Json::object();
      for (const auto& it : store.items) stocks[storeText(it, "fa_id")] = storeText(it, "fa_store");
      station.keepState("store_stock", stocks);
      station.prizeBook().addExchange(storeText(user, "userid"), shown(*item), "积分兑换", true, station.nowTime());
      return Reply::ok({{"message", "兑换成功"}}, "兑换成功");
    });
    // The account host's own refusals carry no `data`; the store screens read one.
    if (!reply.body.contains("data") && reply.body.contains("message"))
      reply.body["data"] = {{"message", reply.body["message"]}};
    return reply;
  }

  // The public page a shared item links to.
  Reply sharePage(const Request& request) {
    std::string id = request.action.substr(std::string("share/award/info/").size());
    if (auto q = id.find('?'); q != std::string::npos) id.resize(q);
    Reply r;
    r.contentType = "text/html; charset=utf-8";
    std::lock_guard lock(store.mutex);
    load();
    const Json* item = store.item(id);
    if (!item) {
      r.status = 404;
      r.raw = "<html><body>奖品不存在</body></html>";
      return r;
    }
    r.raw = "<html><head><meta charset=\"utf-8\"><title>" + htmlEscape(storeText(*item, "fa_title")) +
            "</title></head><body><h1>" + htmlEscape(storeText(*item, "fa_title")) + "</h1><img src=\"" +
            htmlEscape(storeText(*item, "fa_pic_small")) + "\"><p>" + htmlEscape(storeText(*item, "fa_info")) +
            "</p><p>" + htmlEscape(storeText(*item, "fa_gold")) + " 小Pemmo</p></body></html>";
    return r;
  }
};

}  // namespace

void Station::installStoreRoutes() {
  auto routes = std::make_shared<StoreRoutes>(*this);
  addRoutes({
      {"mob", "mob.php?m=mobile&c=index&a=category_index&_version=v2", on(routes, &StoreRoutes::categoryIndex)},
      {"fun", "award/lists", on(routes, &StoreRoutes::itemList)},
      {"fun", "award/info", on(routes, &StoreRoutes::itemInfo)},
      {"fun", "award/exchange", on(routes, &StoreRoutes::exchange)},
      {"fun", "share/award/info/*", on(routes, &StoreRoutes::sharePage), Signing::None},
  });
}

}  // namespace station
