// The media of the mob host, unsigned, under "media/": the sample files (served with byte ranges),
// live playlists of the test pattern and of the radio tone whose media sequence advances with the
// station's clock, and for an address with a time-shift window ("wsStreamTimeABS=" and
// "wsStreamTimeABSEnd=", 14-digit local times) an ended playlist covering that window.
//
//   media/<file>                          a sample file (pattern.mp4, tagged.m4a, …)
//   media/live/<name>.m3u8                live, no end tag (the radio stations' names and "radio"
//                                         the tone, every other name the pattern); with a window:
//                                         the replay of it
//   media/seg/video/<n>.ts | radio/<n>.ts segment n of the endless time line
#include "platform/foundation/Clock.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/Text.h"
#include "station/Station.h"

#include <cctype>
#include <cmath>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <set>

#ifndef TVSTATION_MEDIA_DIR
#define TVSTATION_MEDIA_DIR "build/media"
#endif

namespace station {

namespace {

constexpr int kLoopSegments = 4;       // the generated segments of one loop of the pattern
constexpr double kSegmentSeconds = 2;  // length of one segment
constexpr int kLiveWindow = 5;         // segments a live playlist lists
constexpr int64_t kMaxWindowSeconds = 24 * 3600;

Reply notFound() {
  Reply r;
  r.status = 404;
  r.raw = "Not Found";
  r.contentType = "text/plain";
  return r;
}

Reply bytes(std::string content, std::string type) {
  Reply r;
  r.raw = std::move(content);
  r.contentType = std::move(type);
  return r;
}

std::string contentTypeFor(const std::string& name) {
  auto dot = name.rfind('.');
  std::string ext = dot == std::string::npos ? "" : name.substr(dot + 1);
  if (ext == "mp4") return "video/mp4";
  if (ext == "m4a") return "audio/mp4";
  if (ext == "mp3") return "audio/mpeg";
  if (ext == "aac") return "audio/aac";
  if (ext == "ts") return "video/mp2t";
  if (ext == "m3u8") return "application/vnd.apple.mpegurl";
  return "application/octet-stream";
}

// The files, read once.
class MediaFiles {
 public:
  explicit MediaFiles(std::string dir) : dir_(std::move(dir)) {}
  const std::string* get(const std::string& name) {
    std::lock_guard lock(mutex_);
    auto it = cache_.find(name);
    if (it != cache_.end()) return &it->second;
    std::ifstream in(std::filesystem::path(dir_) / name, std::ios::binary);
    if (!in) return nullptr;
    std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return &cache_.emplace(name, std::move(content)).first->second;
  }

 private:
  std::string dir_;
  std::mutex mutex_;
  std::map<std::string, std::string> cache_;
};

// Moves every time stamp (PES PTS/DTS and PCR) of an MPEG-TS by `ticks` of 90 kHz, so that a loop
// of the same segments makes one continuous time line.
void shiftTransportStream(std::string& ts, int64_t ticks) {
  constexpr int64_t kWrap = int64_t(1) << 33;
  auto readStamp = [](const unsigned char* p) {
    return (int64_t(p[0] & 0x0e) << 29) | (int64_t(p[1]) << 22) | (int64_t(p[2] & 0xfe) << 14) | (int64_t(p[3]) << 7) |
           (int64_t(p[4]) >> 1);
  };
  auto writeStamp = [](unsigned char* p, int64_t v) {
    p[0] = static_cast<unsigned char>((p[0] & 0xf0) | ((v >> 29) & 0x0e) | 1);
    p[1] = static_cast<unsigned char>(v >> 22);
    p[2] = static_cast<unsigned char>(((v >> 14) & 0xfe) | 1);
    p[3] = static_cast<unsigned char>(v >> 7);
    p[4] = static_cast<unsigned char>(((v << 1) & 0xfe) | 1);
  };
  auto* data = reinterpret_cast<unsigned char*>(ts.data());
  for (size_t off = 0; off + 188 <= ts.size(); off += 188) {
    unsigned char* p = data + off;
    if (p[0] != 0x47) continue;
    bool unitStart = p[1] & 0x40;
    int control = (p[3] >> 4) & 3;
    size_t payload = 4;
    if (control & 2) {
      size_t length = p[4];
      if (length > 0 && 5 + length <= 188 && (p[5] & 0x10) && length >= 7) {
        int64_t base =
            (int64_t(p[6]) << 25) | (int64_t(p[7]) << 17) | (int64_t(p[8]) << 9) | (int64_t(p[9]) << 1) | (p[10] >> 7);
        base = (base + ticks) % kWrap;
        p[6] = static_cast<unsigned char>(base >> 25);
        p[7] = static_cast<unsigned char>(base >> 17);
        p[8] = static_cast<unsigned char>(base >> 9);
        p[9] = static_cast<unsigned char>(base >> 1);
        p[10] = static_cast<unsigned char>((p[10] & 0x7f) | ((base & 1) << 7));
      }
      payload = 5 + length;
    }
    if (!(control & 1) || !unitStart || payload + 19 > 188) continue;
    unsigned char* pes = p + payload;
    if (pes[0] != 0 || pes[1] != 0 || pes[2] != 1) continue;
    int flags = pes[7] >> 6;
    if (flags & 2) writeStamp(pes + 9, (readStamp(pes + 9) + ticks) % kWrap);
    if (flags == 3) writeStamp(pes + 14, (readStamp(pes + 14) + ticks) % kWrap);
  }
}

// Seconds since 1970 of a 14-digit local time (yyyyMMddHHmmss); none when malformed. The radio
// pages send 16 digits, the 14 followed by "00", which are read as the 14.
std::optional<int64_t> parseStamp(std::string text) {
  if (text.size() == 16 && text.compare(14, 2, "00") == 0) text.resize(14);
  if (text.size() != 14) return std::nullopt;
  for (char c : text)
    if (!std::isdigit(static_cast<unsigned char>(c))) return std::nullopt;
  std::tm tm{};
  tm.tm_year = std::stoi(text.substr(0, 4)) - 1900;
  tm.tm_mon = std::stoi(text.substr(4, 2)) - 1;
  tm.tm_mday = std::stoi(text.substr(6, 2));
  tm.tm_hour = std::stoi(text.substr(8, 2));
  tm.tm_min = std::stoi(text.substr(10, 2));
  tm.tm_sec = std::stoi(text.substr(12, 2));
  if (tm.tm_mon > 11 || tm.tm_mday < 1 || tm.tm_mday > 31 || tm.tm_hour > 23 || tm.tm_min > 59 || tm.tm_sec > 60)
    return std::nullopt;
  return static_cast<int64_t>(timegm(&tm));
}

std::optional<std::string> queryValue(const std::string& query, const std::string& key) {
  size_t start = 0;
  while (start <= query.size()) {
    size_t end = query.find('&', start);
    if (end == std::string::npos) end = query.size();
    std::string part = query.substr(start, end - start);
    if (part.rfind(key + "=", 0) == 0) return part.substr(key.size() + 1);
    start = end + 1;
  }
  return std::nullopt;
}

std::string playlist(const std::string& kind, int64_t firstSegment, int64_t count, bool ended) {
  std::string out = "#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:2\n";
  out += "#EXT-X-MEDIA-SEQUENCE:" + std::to_string(firstSegment) + "\n";
  if (ended) out += "#EXT-X-PLAYLIST-TYPE:VOD\n";
  for (int64_t i = 0; i < count; ++i)
    out += "#EXTINF:2.000,\n../seg/" + kind + "/" + std::to_string(firstSegment + i) + ".ts\n";
  if (ended) out += "#EXT-X-ENDLIST\n";
  return out;
}

// The media routes' state: the files read so far, the radio stations' streams, and the handler.
struct MediaRoutes {
  explicit MediaRoutes(std::string dir) : files(std::move(dir)) {}

  MediaFiles files;
  // The stream names of the sample's radio stations; every other live name is a television one.
  std::set<std::string> radioStreams;

  Reply media(const Request& request) {
    std::string rest = request.action.substr(6);  // after "media/"
    std::string query;
    if (auto q = rest.find('?'); q != std::string::npos) {
      query = rest.substr(q + 1);
      rest = rest.substr(0, q);
    }
    if (rest.rfind("live/", 0) == 0 && rest.size() > 10 && rest.substr(rest.size() - 5) == ".m3u8" &&
        isPlainFileName(rest.substr(5))) {
      // Every channel plays the test pattern and every station the tone; an address whose
      // signature has expired is refused until the player fetches a fresh one.
      const std::string name = rest.substr(5, rest.size() - 10);
      if (queryValue(query, "wsSecret") == std::optional<std::string>("expired")) {
        Reply refused = notFound();
        refused.status = 403;
        refused.raw = "Forbidden";
        return refused;
      }
      // A station's replay stream ("<name>_hf") plays the tone as well.
      const std::string station = foundation::endsWith(name, "_hf") ? name.substr(0, name.size() - 3) : name;
      const std::string kind = name == "radio" || radioStreams.count(station) ? "radio" : "video";
      auto from = queryValue(query, "wsStreamTimeABS");
      auto to = queryValue(query, "wsStreamTimeABSEnd");
      if (from || to) {
        // A missing bound reads as an empty one, which is no time stamp either.
        auto start = parseStamp(from.value_or(""));
        auto end = parseStamp(to.value_or(""));
        if (!start || !end || *end <= *start || *end - *start > kMaxWindowSeconds) return notFound();
        int64_t count = static_cast<int64_t>(std::ceil((*end - *start) / kSegmentSeconds));
        return bytes(playlist(kind, 0, count, true), contentTypeFor(rest));
      }
      // Live: the newest segments by the station's clock.
      int64_t newest = static_cast<int64_t>(std::floor(foundation::now() / kSegmentSeconds));
      return bytes(playlist(kind, newest - kLiveWindow + 1, kLiveWindow, false), contentTypeFor(rest));
    }
    if (rest.rfind("seg/", 0) == 0) {
      auto slash = rest.find('/', 4);
      if (slash == std::string::npos) return notFound();
      std::string kind = rest.substr(4, slash - 4);
      std::string name = rest.substr(slash + 1);
      if ((kind != "video" && kind != "radio") || name.size() < 4 || name.substr(name.size() - 3) != ".ts")
        return notFound();
      std::string number = name.substr(0, name.size() - 3);
      if (number.empty() || number.size() > 15) return notFound();
      for (char c : number)
        if (!std::isdigit(static_cast<unsigned char>(c))) return notFound();
      int64_t n = std::stoll(number);
      const std::string* base =
          files.get((kind == "video" ? "pattern_" : "radio_") + std::to_string(n % kLoopSegments) + ".ts");
      if (!base) return notFound();
      std::string segment = *base;
      int64_t loops = n / kLoopSegments;
      shiftTransportStream(segment, loops * kLoopSegments * static_cast<int64_t>(kSegmentSeconds * 90000));
      return bytes(std::move(segment), "video/mp2t");
    }
    if (!isPlainFileName(rest)) return notFound();
    const std::string* content = files.get(rest);
    if (!content) return notFound();
    Reply reply = bytes(*content, contentTypeFor(rest));
    // A request for a byte range is answered 206: the HTTP server then cuts the content to the
    // range and writes Content-Range (players seek in a file this way).
    if (request.header("Range")) reply.status = 206;
    return reply;
  }
};

}  // namespace

void Station::installMediaRoutes() {
  auto routes =
      std::make_shared<MediaRoutes>(options_.mediaDir.empty() ? std::string(TVSTATION_MEDIA_DIR) : options_.mediaDir);
  if (const Json live = data("live"); live.is_object() && live.contains("radio") && live["radio"].is_array())
    for (const auto& station : live["radio"])
      if (station.is_object() && station.contains("stream") && station["stream"].is_string())
        routes->radioStreams.insert(station["stream"].get<std::string>());
  addRoutes({
      {"mob", "media/*", on(routes, &MediaRoutes::media), Signing::None},
  });
}

}  // namespace station
