// The polls of the content host (data/votes.json, by poll id): "a=show" describes a poll for a
// device, "a=result" adds every option's share of the votes, and "a=post" takes a device's vote
// once, checking the poll's choice rules. Votes are kept by device (`uuid`), across restarts.
#include "station/Station.h"

#include "platform/foundation/Json.h"
#include "platform/foundation/Text.h"

#include <cmath>
#include <map>
#include <mutex>
#include <set>

namespace station {

namespace vote_routes {

constexpr const char* kShowAction = "mob.php?m=mobile&c=vote&a=show&_version=v2";
constexpr const char* kResultAction = "mob.php?m=mobile&c=vote&a=result&_version=v2";
constexpr const char* kPostAction = "mob.php?m=mobile&c=vote&a=post&_version=v2";

// Votes cast while the station runs: poll id → device → the chosen option ids.
struct VoteBook {
  std::mutex mutex;
  std::map<std::string, std::map<std::string, std::set<std::string>>> ballots;
  bool restored = false;
};

Reply refused(const std::string& message) {
  Reply r = Reply::failure(1, message);
  r.body["data"] = {{"message", message}};
  return r;
}

// A poll as a device sees it: whether it has voted, which options it chose and, with `result`,
// each option's count and share.
Json pollFor(const Json& sample, const std::set<std::string>* chosen, bool result,
             const std::map<std::string, std::set<std::string>>& ballots) {
  Json poll = sample;
  poll["voted"] = chosen ? 1 : 0;
  Json options = Json::array();
  int64_t total = 0;
  std::map<std::string, int64_t> counts;
  for (const auto& option : sample.value("options", Json::array())) {
    const std::string id = foundation::jsonString(option, "optionid");
    int64_t count = foundation::jsonInt(option, "count");
    for (const auto& [device, picks] : ballots) count += picks.count(id) ? 1 : 0;
    counts[id] = count;
    total += count;
  }
  for (auto option : sample.value("options", Json::array())) {
    const std::string id = foundation::jsonString(option, "optionid");
    option["subjectid"] = sample.value("subjectid", "");
    option["selected"] = chosen && chosen->count(id) ? "1" : "0";
    if (result) {
      option["count"] = counts[id];
      option["_progress"] = total > 0 ? static_cast<int64_t>(std::lround(100.0 * counts[id] / total)) : 0;
    } else {
      option.erase("count");
    }
    options.push_back(option);
  }
  poll["options"] = options;
  poll["total"] = total;
  return poll;
}

// The poll routes' state: the ballots, and the handlers.
struct VoteRoutes {
  Station& station;
  VoteBook book;

  // Under the book's lock: the ballots kept at an earlier run, read once.
  VoteBook& restored() {
    if (!book.restored) {
      book.restored = true;
      if (auto kept = station.keptState("votes"); kept && kept->is_object()) try {
          kept->get_to(book.ballots);
        } catch (const nlohmann::json::exception&) {
          book.ballots.clear();
        }
    }
    return book;
  }

  // The poll the request names as its device sees it (pollFor).
  Reply answer(const Request& request, bool result) {
    const std::string id = foundation::jsonString(request.params, "subjectid");
    const Json polls = station.data("votes");
    if (id.empty() || !polls.is_object() || !polls.contains(id)) return refused("投票不存在");
    const std::string device = foundation::jsonString(request.params, "uuid");
    std::lock_guard lock(book.mutex);
    const auto& ballots = restored().ballots[id];
    auto mine = ballots.find(device);
    const std::set<std::string>* chosen = device.empty() || mine == ballots.end() ? nullptr : &mine->second;
    const Json sample =
        foundation::parseJson(foundation::replaceAll(polls[id].dump(), "{{mob}}", station.hostUrl("mob")))
            .value_or(polls[id]);
    return Reply::ok(pollFor(sample, chosen, result, ballots));
  }
  Reply show(const Request& request) { return answer(request, false); }
  Reply results(const Request& request) { return answer(request, true); }

  Reply vote(const Request& request) {
    const std::string id = foundation::jsonString(request.params, "subjectid");
    const Json polls = station.data("votes");
    if (id.empty() || !polls.is_object() || !polls.contains(id)) return refused("投票不存在");
    const Json& poll = polls[id];
    if (foundation::jsonInt(poll, "status") != 1) return refused("投票已结束");
    const std::string device = foundation::jsonString(request.params, "uuid");
    if (device.empty()) return refused("缺少设备标识");
    const Json radio = request.params.value("radio", Json());
    if (!radio.is_array() || radio.empty()) return refused("请选择投票选项");
    std::set<std::string> known, picks;
    for (const auto& option : poll.value("options", Json::array()))
      known.insert(foundation::jsonString(option, "optionid"));
    for (const auto& pick : radio) {
      const std::string option = foundation::jsonText(pick);
      if (!known.count(option)) return refused("投票选项不存在");
      picks.insert(option);
    }
    const bool multiple = foundation::jsonString(poll, "ismultiple") == "1";
    const int64_t most = multiple ? foundation::integerValue(foundation::jsonString(poll, "maxval")) : 1;
    const int64_t least = multiple ? foundation::integerValue(foundation::jsonString(poll, "minval")) : 1;
    const int64_t n = static_cast<int64_t>(picks.size());
    if (n > most) return refused("最多选择" + std::to_string(most) + "项");
    if (n < least) return refused("最少选择" + std::to_string(least) + "项");
    std::lock_guard lock(book.mutex);
    auto& ballots = restored().ballots[id];
    if (ballots.count(device)) return refused("您已投过票");
    ballots[device] = picks;
    station.keepState("votes", book.ballots);
    return Reply::ok({{"message", "投票成功"}}, "投票成功");
  }
};

}  // namespace vote_routes

void Station::installVoteRoutes() {
  using namespace vote_routes;
  auto routes = std::make_shared<VoteRoutes>(*this);
  addRoutes({
      {"mob", kShowAction, on(routes, &VoteRoutes::show)},
      {"mob", kResultAction, on(routes, &VoteRoutes::results)},
      {"mob", kPostAction, on(routes, &VoteRoutes::vote)},
  });
}

}  // namespace station
