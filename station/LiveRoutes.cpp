// The content host's live section: the television channels and radio stations with today's
// programmes, and a channel's schedule of the last seven days. Schedules are made from the day
// plans of data/live.json in the station's own time zone (China Standard Time, as the
// broadcaster's servers keep it) around the station's clock, so one programme is always on air.
#include "station/Station.h"

#include "platform/foundation/Json.h"
#include "platform/foundation/Text.h"
#include "platform/foundation/Url.h"

#include <array>
#include <cstdio>
#include <optional>

namespace station {

// Named, so that a batched build never mixes these helpers with another route file's.
namespace live_routes {

// The broadcaster's servers keep China Standard Time, which has no daylight saving.
constexpr int64_t kStationUtcOffset = 8 * 3600;
constexpr int64_t kDay = 24 * 3600;
constexpr int kScheduleDays = 7;
// The signature of a stream address that the media host no longer accepts.
constexpr const char* kExpiredSecret = "wsSecret=expired";

// The station's calendar day of a time: its midnight (seconds since 1970) and its date parts.
struct StationDay {
  int64_t midnight;
  int year, month, day, weekday;  // weekday 0 = Sunday
};

StationDay stationDayOf(int64_t seconds) {
  const int64_t local = seconds + kStationUtcOffset;
  int64_t days = local / kDay - (local % kDay < 0 ? 1 : 0);
  StationDay out{};
  out.midnight = days * kDay - kStationUtcOffset;
  out.weekday = static_cast<int>(((days % 7) + 11) % 7);  // 1970-01-01 was a Thursday
  // Civil date from a day count (Howard Hinnant's algorithm).
  days += 719468;
  const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const int64_t doe = days - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  out.day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  out.month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  out.year = static_cast<int>(yoe + era * 400 + (out.month <= 2 ? 1 : 0));
  return out;
}

std::string twoDigits(int64_t v) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%02d", static_cast<int>(v));
  return buf;
}

std::string clockText(int64_t seconds) {
  const int64_t local = ((seconds + kStationUtcOffset) % kDay + kDay) % kDay;
  return twoDigits(local / 3600) + ":" + twoDigits(local / 60 % 60);
}

const std::array<const char*, 7> kWeekdays = {"周日", "周一", "周二", "周三", "周四", "周五", "周六"};

// "HH:mm" of a plan entry as seconds after midnight; -1 when it is not such a text.
int64_t planOffset(const Json& entry) {
  if (!entry.is_array() || entry.empty() || !entry[0].is_string()) return -1;
  const std::string& text = entry[0].get_ref<const std::string&>();
  int h = 0, m = 0;
  if (std::sscanf(text.c_str(), "%d:%d", &h, &m) != 2 || h < 0 || h > 23 || m < 0 || m > 59) return -1;
  return h * 3600 + m * 60;
}

// One day's programmes from a plan of ["HH:mm", title, …] entries in time order: each runs until
// one second before the next begins, the last until the end of the day, so no second has two.
struct PlannedProgramme {
  int64_t start, end;
  const Json* entry;
};
std::vector<PlannedProgramme> planDay(const Json& plan, int64_t midnight) {
  std::vector<PlannedProgramme> out;
  if (!plan.is_array()) return out;
  for (const auto& entry : plan) {
    const int64_t offset = planOffset(entry);
    if (offset < 0 || (!out.empty() && midnight + offset <= out.back().start)) continue;
    if (!out.empty()) out.back().end = midnight + offset - 1;
    out.push_back({midnight + offset, midnight + kDay - 1, &entry});
  }
  return out;
}

std::string planText(const Json& entry, size_t index) {
  return entry.is_array() && entry.size() > index && entry[index].is_string() ? entry[index].get<std::string>() : "";
}

Json televisionDay(const Json& plan, int64_t midnight) {
  Json programmes = Json::array();
  for (const auto& p : planDay(plan, midnight))
    programmes.push_back({{"title", planText(*p.entry, 1)},
                          {"start_time", p.start},
                          {"end_time", p.end},
                          {"start_time_str", clockText(p.start)},
                          {"end_time_str", clockText(p.end + 1)}});
  return programmes;
}

// Radio programmes carry their times as digit texts, as the station list's server sends them.
Json radioDay(const Json& plan, int64_t midnight, const std::string& mob) {
  Json programmes = Json::array();
  for (const auto& p : planDay(plan, midnight))
    programmes.push_back({{"program_name", planText(*p.entry, 1)},
                          {"host_name", planText(*p.entry, 2)},
                          {"host_avatar", mob + "pictures/avatar_default.png"},
                          {"starttime", std::to_string(p.start)},
                          {"endtime", std::to_string(p.end)}});
  return programmes;
}

std::string dateText(const StationDay& d, bool withYear) {
  return (withYear ? std::to_string(d.year) + "-" : std::string()) + twoDigits(d.month) + "-" + twoDigits(d.day);
}

// The sample data with "{{mob}}" pointing back at this station, whatever port it listens on.
Json withHost(const Json& data, const std::string& mob) {
  auto text = foundation::parseJson(foundation::replaceAll(data.dump(), "{{mob}}", mob));
  return text ? *text : Json();
}

// A television channel of the sample as the servers send it: its stream addresses carry the
// signed query of the moment; a channel marked "stale" hands out an expired signature, which the
// media host refuses until the player asks for a fresh address ("a=getliveurl").
Json televisionChannel(Json channel, const std::string& mob, int64_t now) {
  const std::string stream = foundation::jsonString(channel, "stream");
  const bool stale = channel.value("stale", false);
  channel.erase("stream");
  channel.erase("stale");
  const std::string query = "?wsTime=" + std::to_string(now) + (stale ? std::string("&") + kExpiredSecret : "");
  channel["ios_url"] = mob + "media/live/" + stream + ".m3u8" + query;
  channel["android_url"] = channel["ios_url"];
  channel["ios_url_hf"] = mob + "media/live/" + stream + ".m3u8";
  channel["android_url_hf"] = channel["ios_url_hf"];
  return channel;
}

// A fresh signature for a stream address: an expired one is replaced, anything else is handed
// back as it came.
std::string refreshedAddress(const std::string& address) {
  return foundation::replaceAll(address, kExpiredSecret, "wsSecret=fresh");
}

// The radio stations of the sample with their stream addresses and seven schedule days (today
// last); the programme on air gives `programnow`. With `withoutReplays`, a station marked
// "no_schedule" keeps its seven days without programmes, as a station without replays is sent.
Json radioStations(const Json& sample, const std::string& mob, int64_t now, bool withoutReplays) {
  const StationDay today = stationDayOf(now);
  const std::string query = "?wsTime=" + std::to_string(now);
  Json stations = Json::array();
  if (!sample.is_object() || !sample.contains("radio") || !sample["radio"].is_array()) return stations;
  for (Json station : sample["radio"]) {
    if (!station.is_object()) continue;
    const std::string stream = foundation::jsonString(station, "stream");
    const bool noSchedule = withoutReplays && station.value("no_schedule", false);
    station.erase("stream");
    station.erase("no_schedule");
    station["fc_ios_liveurl"] = mob + "media/live/" + stream + ".m3u8" + query;
    station["fc_android_liveurl"] = station["fc_ios_liveurl"];
    station["fc_ios_replayurl"] = mob + "media/live/" + stream + ".m3u8";
    station["fc_android_replayurl"] = station["fc_ios_replayurl"];
    Json days = Json::array();
    for (int back = kScheduleDays - 1; back >= 0; --back) {
      const StationDay d = stationDayOf(today.midnight - back * kDay);
      days.push_back({{"week", kWeekdays[static_cast<size_t>(d.weekday)]},
                      {"playdate", dateText(d, false)},
                      {"content", noSchedule ? Json::array()
                                             : radioDay(sample.value("radio_programmes", Json()), d.midnight, mob)}});
    }
    const Json todays = radioDay(sample.value("radio_programmes", Json()), today.midnight, mob);
    for (const auto& programme : todays) {
      const int64_t start = foundation::integerValue(programme["starttime"].get<std::string>());
      const int64_t end = foundation::integerValue(programme["endtime"].get<std::string>());
      if (start <= now && now <= end) {
        station["programnow"] = programme["program_name"];
        station["program_id"] = std::to_string(start);
        station["startime"] = programme["starttime"];
        station["endtime"] = programme["endtime"];
      }
    }
    station["programe"] = std::move(days);
    stations.push_back(std::move(station));
  }
  return stations;
}

// An on-demand audio item of the sample (content type 4) by its ids, its addresses pointing at
// this station; null when there is none.
std::optional<Json> audioItem(const Json& sample, const std::string& catid, const std::string& id) {
  if (id.empty() || !sample.is_object() || !sample.contains("items") || !sample["items"].is_array())
    return std::nullopt;
  for (const Json& entry : sample["items"])
    if (entry.is_object() && foundation::jsonString(entry, "id") == id &&
        (catid.empty() || foundation::jsonString(entry, "catid") == catid))
      return entry;
  return std::nullopt;
}

// A stream-address refresh: the address of the moment for the one under `key`; an empty address
// is refused.
Reply refreshed(const Request& request, const char* key) {
  const std::string address = foundation::jsonString(request.params, key);
  if (address.empty()) return Reply::failure(1, "地址不能为空");
  return Reply::ok({{"url", refreshedAddress(address)}});
}

// The live routes' handlers.
struct LiveRoutes {
  Station& station;

  // The live section lists: television channels with today's programmes, then the radio stations
  // with their seven schedule days (today last). Stream addresses point at the content host's
  // media folder and carry a query, as the broadcaster's signed stream addresses do.
  Reply live(const Request& request) {
    const std::string mob = station.hostUrl("mob");
    const Json sample = withHost(station.data("live"), mob);
    if (!sample.is_object() || !sample.contains("tv") || !sample.contains("radio"))
      return Reply::failure(1, "暂无直播频道");
    if (foundation::jsonString(request.params, "catid").empty()) return Reply::failure(1, "栏目不存在");
    const int64_t now = station.nowTime();
    const StationDay today = stationDayOf(now);

    Json channels = Json::array();
    for (const Json& entry : sample["tv"]) {
      if (!entry.is_object()) continue;
      Json channel = televisionChannel(entry, mob, now);
      channel["playdate"] = dateText(today, true);
      channel["billcontent"] = televisionDay(sample.value("tv_programmes", Json()), today.midnight);
      channels.push_back(std::move(channel));
    }

    Json stations = radioStations(sample, mob, now, false);
    return Reply::ok({{"lists", Json::array({{{"name", "电视直播"}, {"data", channels}},
                                             {{"name", "电台直播"}, {"data", stations}}})}});
  }

  // One channel's schedule: the last seven days, today last, which is the tab the pager opens on.
  Reply playbill(const Request& request) {
    const Json sample = station.data("live");
    const std::string playbillid = foundation::jsonString(request.params, "playbillid");
    const Json* channel = nullptr;
    if (sample.is_object() && sample.contains("tv") && sample["tv"].is_array())
      for (const auto& c : sample["tv"])
        if (!playbillid.empty() && foundation::jsonString(c, "playbillid") == playbillid) channel = &c;
    if (!channel) return Reply::failure(1, "节目单不存在");
    const StationDay today = stationDayOf(station.nowTime());
    Json days = Json::array();
    for (int back = kScheduleDays - 1; back >= 0; --back) {
      const StationDay d = stationDayOf(today.midnight - back * kDay);
      const std::string title = foundation::jsonString(*channel, "title");
      days.push_back({{"id", std::to_string(d.year) + twoDigits(d.month) + twoDigits(d.day) + playbillid},
                      {"catid", foundation::jsonString(*channel, "catid")},
                      {"title", title + " " + dateText(d, true)},
                      {"keywords", title},
                      {"description", ""},
                      {"thumb", ""},
                      {"posids", "0"},
                      {"allow_comment", "1"},
                      {"playdate", dateText(d, true)},
                      {"playdate2", dateText(d, false)},
                      {"week", kWeekdays[static_cast<size_t>(d.weekday)]},
                      {"billcontent", televisionDay(sample.value("tv_programmes", Json()), d.midnight)}});
    }
    return Reply::ok({{"lists", days}});
  }

  // A channel's content record (the live page opened by ids, and the schedule's replay): the
  // channel as the live list sends it, without today's programmes.
  Reply show(const Request& request) {
    const Json sample = withHost(station.data("live"), station.hostUrl("mob"));
    const std::string id = foundation::jsonString(request.params, "id");
    const std::string catid = foundation::jsonString(request.params, "catid");
    if (sample.is_object() && sample.contains("tv") && sample["tv"].is_array())
      for (const auto& entry : sample["tv"])
        if (entry.is_object() && !id.empty() && foundation::jsonString(entry, "id") == id &&
            foundation::jsonString(entry, "catid") == catid)
          return Reply::ok(televisionChannel(entry, station.hostUrl("mob"), station.nowTime()));
    if (auto item = audioItem(withHost(station.data("audio"), station.hostUrl("mob")), catid, id)) {
      Json record = std::move(*item);
      const int64_t now = station.nowTime();
      record["inputtime"] = now - foundation::jsonInt(record, "input_ago");
      record["updatetime"] = record["inputtime"];
      record.erase("input_ago");
      return Reply::ok(record);
    }
    return Reply::failure(1, "内容不存在");
  }

  // Stream-address refreshes: the address of the moment for a replay base, a live stream or an
  // on-demand file. An empty address is refused.
  Reply replayAddress(const Request& request) { return refreshed(request, "hfurl"); }
  Reply liveAddress(const Request& request) { return refreshed(request, "liveurl"); }
  Reply videoAddress(const Request& request) { return refreshed(request, "videourl"); }

  // The radio station list of the fun host: the live list's stations, whose replay base is sent
  // percent-escaped with a query of its own, as the broadcaster's server sends it; the radio
  // pages unescape it and add the programme's window.
  Reply radioList(const Request&) {
    const std::string mob = station.hostUrl("mob");
    const Json sample = withHost(station.data("live"), mob);
    if (!sample.is_object() || !sample.contains("radio")) return Reply::failure(1, "暂无电台");
    const int64_t now = station.nowTime();
    Json stations = radioStations(sample, mob, now, true);
    for (auto& radio : stations) {
      const std::string base = foundation::jsonString(radio, "fc_ios_replayurl");
      const std::string hf = base.substr(0, base.size() - 5) + "_hf.m3u8?wsTime=" + std::to_string(now);
      radio["fc_ios_replayurl"] = foundation::percentEscape(hf);
      radio["fc_android_replayurl"] = radio["fc_ios_replayurl"];
    }
    return Reply::ok({{"lists", stations}});
  }
};

}  // namespace live_routes

void Station::installLiveRoutes() {
  using namespace live_routes;
  auto routes = std::make_shared<LiveRoutes>(*this);
  addRoutes({
      {"mob", "mob.php?m=mobile&c=norviplay&a=live&_version=v2", on(routes, &LiveRoutes::live)},
      {"mob", "mob.php?m=mobile&c=norviplay&a=live", on(routes, &LiveRoutes::live)},
      {"mob", "mob.php?m=mobile&c=norviplay&a=playbill&_version=v2", on(routes, &LiveRoutes::playbill)},
      {"mob", "mob.php?m=mobile&c=index&a=show&_version=v2", on(routes, &LiveRoutes::show)},
      {"mob", "mob.php?m=mobile&c=norviplay&a=gethfurl&_version=v2", on(routes, &LiveRoutes::replayAddress)},
      {"mob", "mob.php?m=mobile&c=norviplay&a=getliveurl&_version=v2", on(routes, &LiveRoutes::liveAddress)},
      {"mob", "mob.php?m=mobile&c=norviplay&a=getvideourl&_version=v2", on(routes, &LiveRoutes::videoAddress)},
      {"fun", "program/radio", on(routes, &LiveRoutes::radioList)},
  });
}

}  // namespace station
