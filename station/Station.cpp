#include "station/Station.h"

#include "station/LogMasker.h"
#include "station/PrizeBook.h"
#include "station/StateStore.h"

#include "platform/foundation/Crypto.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/Text.h"

#include <httplib.h>

#include <sys/socket.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <thread>

#ifndef TVSTATION_DATA_DIR
#define TVSTATION_DATA_DIR "station/data"
#endif
#ifndef TVSTATION_EDITIONS_DIR
#define TVSTATION_EDITIONS_DIR "app/resources/editions"
#endif

namespace station {

namespace {

// Refusal codes of the station's own checks.
constexpr int64_t kBadSignature = 40001;
constexpr int64_t kNoSuchAction = 404;

std::string withoutSignature(const std::string& query, std::string& signature) {
  std::vector<std::string> kept;
  for (auto& piece : foundation::split(query, "&")) {
    if (foundation::startsWith(piece, "__=")) {
      signature = piece.substr(3);
      continue;
    }
    kept.push_back(piece);
  }
  return foundation::join(kept, "&");
}

bool isHexSignature(const std::string& text) {
  if (text.size() != 32) return false;
  for (char c : text)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

}  // namespace

std::optional<std::string> Request::header(const std::string& name) const {
  const std::string wanted = foundation::toLower(name);
  for (const auto& [n, v] : headers)
    if (foundation::toLower(n) == wanted) return v;
  return std::nullopt;
}

std::string Request::line() const {
  Json h = Json::object();
  for (const auto& [n, v] : headers) h[n] = LogMasker::maskHeader(n, v);
  return method + " " + LogMasker::maskTarget(target) +
         " params=" + LogMasker::maskJson(foundation::toCompactJson(params), action) +
         " headers=" + foundation::toCompactJson(h);
}

Reply Reply::ok(Json data, std::string message) {
  Reply r;
  r.body = {{"code", 0}, {"state", true}, {"message", std::move(message)}, {"data", std::move(data)}};
  return r;
}

Reply Reply::failure(int64_t code, std::string message) {
  Reply r;
  r.body = {{"code", code}, {"state", false}, {"message", message}, {"data", {{"message", message}}}};
  return r;
}

struct Station::Server {
  httplib::Server http;
  std::thread thread;
};

Station::Station() : Station(Options{}) {}

Station::Station(Options options)
    : options_(std::move(options)), prizeBook_(std::make_shared<PrizeBook>()), state_(std::make_shared<StateStore>()) {
  if (!options_.stateDir.empty() && !state_->open(options_.stateDir, options_.cleanState))
    stateError_ = state_->error();
  if (options_.dataDir.empty()) options_.dataDir = TVSTATION_DATA_DIR;
  if (options_.editionsDir.empty()) options_.editionsDir = TVSTATION_EDITIONS_DIR;
  if (options_.picturesDir.empty()) options_.picturesDir = TVSTATION_PICTURES_DIR;
  loadEditionKeys();
  installDefaultRoutes();
  installAccountRoutes();
  installWebRoutes();
  installLiveRoutes();
  installMediaRoutes();
  installNewsRoutes();
  installUploadRoutes();
  installFunMessageRoutes();
  installStoreRoutes();
  installServicesRoutes();
  installFavouriteRoutes();
  installUserCentreRoutes();
  installCommentRoutes();
  installPubServiceRoutes();
  installVodRoutes();
  installScreenRoutes();
  installVoteRoutes();
  installPrizeRoutes();
  installGameRoutes();
  installTopicRoutes();
  installLiveReportRoutes();
  installSearchRoutes();
  // After the upload routes: it notes the completions they accept.
  installSubmissionRoutes();
  installMySubmissionRoutes();
  installCatalogueRoutes();
}

Station::~Station() { stop(); }

std::string Station::uploadsFolder() const { return state_->uploadsFolder(); }

std::optional<Json> Station::keptState(const std::string& name) const {
  auto kept = state_->load(name);
  if (!kept) return std::nullopt;
  // Kept by a station on another port: its own addresses in the state point at this one now.
  const std::string base = baseUrl();
  auto value = foundation::parseJson(
      kept->base.empty() || kept->base == base ? kept->text : foundation::replaceAll(kept->text, kept->base, base));
  if (!value) {
    std::fprintf(stderr, "tvstation: the kept state \"%s\" is not readable; it starts from the sample data\n",
                 name.c_str());
    return std::nullopt;
  }
  return std::move(*value);
}

void Station::keepState(const std::string& name, const Json& value) const {
  if (!state_->isOpen()) return;
  state_->save(name, foundation::toCompactJson(value), baseUrl());
}

void Station::loadEditionKeys() {
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(options_.editionsDir, ec)) {
    if (entry.path().extension() != ".json") continue;
    std::string text;
    if (!foundation::paths::readFile(entry.path().string(), text)) continue;
    auto info = foundation::parseJson(text);
    if (!info || !info->is_object()) continue;
    std::string name = foundation::jsonString(*info, "kAppType", entry.path().stem().string());
    editionKeys_[name] = {foundation::jsonString(*info, "kEncryptKey"), foundation::jsonString(*info, "kGameKey")};
  }
}

std::string Station::sign(const Json& params, const std::string& funKey) {
  std::string text;
  if (params.is_object())
    for (auto it = params.begin(); it != params.end(); ++it) text += foundation::jsonText(it.value());
  return foundation::md5Hex(text + funKey);
}

std::optional<std::string> Station::checkSignature(const Request& request) const {
  if (!isHexSignature(request.signature)) return std::nullopt;
  // A GET carries its parameters in the signature alone; only its form can be checked.
  if (request.method == "GET") return std::string();
  const Json& p = request.params;
  if (!p.is_object() || !p.contains("t") || !p.contains("v")) return std::nullopt;
  const std::string t = foundation::jsonText(p["t"]);
  const std::string v = foundation::jsonText(p["v"]);
  std::vector<std::pair<std::string, std::pair<std::string, std::string>>> candidates(editionKeys_.begin(),
                                                                                      editionKeys_.end());
  // The configuration request goes out before the application holds any key.
  if (request.host == "config") candidates.push_back({"", {"", ""}});
  for (const auto& [edition, keys] : candidates) {
    if (foundation::md5Hex(t + keys.first) != v) continue;
    if (sign(p, keys.second) == request.signature) return edition;
  }
  return std::nullopt;
}

void Station::addAction(const std::string& host, const std::string& action, Handler handler, Signing signing) {
  std::lock_guard lock(mutex_);
  exact_[host][action] = Route{std::move(handler), signing};
}

void Station::addRoutes(const std::vector<RouteRow>& rows) {
  for (const auto& row : rows)
    if (foundation::endsWith(row.action, "*"))
      addPrefixAction(row.host, row.action.substr(0, row.action.size() - 1), row.handler, row.signing);
    else
      addAction(row.host, row.action, row.handler, row.signing);
}

Handler Station::existingAction(const std::string& host, const std::string& action) const {
  std::lock_guard lock(mutex_);
  auto routes = exact_.find(host);
  if (routes == exact_.end()) return nullptr;
  auto route = routes->second.find(action);
  return route == routes->second.end() ? nullptr : route->second.handler;
}

void Station::addPrefixAction(const std::string& host, const std::string& prefix, Handler handler, Signing signing) {
  std::lock_guard lock(mutex_);
  auto& routes = prefixes_[host];
  for (auto& [p, route] : routes)
    if (p == prefix) {
      route = Route{std::move(handler), signing};
      return;
    }
  routes.emplace_back(prefix, Route{std::move(handler), signing});
}

std::vector<Request> Station::requestLog() const {
  std::lock_guard lock(mutex_);
  return log_;
}

void Station::clearRequestLog() {
  std::lock_guard lock(mutex_);
  log_.clear();
}

void Station::setLogSink(std::function<void(const std::string&)> sink) {
  std::lock_guard lock(mutex_);
  sink_ = std::move(sink);
}

bool isPlainFileName(std::string_view name) {
  if (name.empty() || name.size() > 100 || name[0] == '.') return false;
  for (unsigned char c : name)
    if (!std::isalnum(c) && c != '.' && c != '-' && c != '_') return false;
  return true;
}

Json Station::data(const std::string& name) const {
  auto shared = sample(name);
  return shared ? *shared : Json(nullptr);
}

std::shared_ptr<const Json> Station::sample(const std::string& name) const {
  // Parsed once and kept while the file is unchanged, so that editing a sample file takes effect
  // at the next request without a restart. Addresses in the files point back at this station
  // whatever port it listens on: "{{mob}}" is the content host's address, "{{config}}" the
  // configuration host's, and so on for every host the station plays.
  const std::string path = options_.dataDir + "/" + name + ".json";
  const std::string key = path + "@" + std::to_string(port_);
  std::error_code ec;
  const auto modified = std::filesystem::last_write_time(path, ec);
  if (ec) return nullptr;
  {
    std::lock_guard lock(dataMutex_);
    auto it = dataCache_.find(key);
    if (it != dataCache_.end() && it->second.first == modified) return it->second.second;
  }
  std::string text;
  if (!foundation::paths::readFile(path, text)) return nullptr;
  text = withHostAddresses(text);
  auto parsed = foundation::parseJson(text);
  auto value = std::make_shared<const Json>(parsed ? std::move(*parsed) : Json(nullptr));
  std::lock_guard lock(dataMutex_);
  dataCache_[key] = {modified, value};
  return value;
}

void Station::setNowTime(std::optional<int64_t> seconds) {
  std::lock_guard lock(mutex_);
  nowTime_ = seconds;
}

int64_t Station::nowTime() const {
  std::lock_guard lock(mutex_);
  return nowTime_ ? *nowTime_ : static_cast<int64_t>(std::time(nullptr));
}

void Station::setLogServerPort(int port) {
  std::lock_guard lock(mutex_);
  options_.logServerPort = port;
}

int Station::logServerPort() const {
  std::lock_guard lock(mutex_);
  return options_.logServerPort;
}

std::string Station::baseUrl() const { return "http://" + options_.host + ":" + std::to_string(port_) + "/"; }

std::string Station::hostUrl(const std::string& host) const { return baseUrl() + host + "/"; }

std::string Station::withHostAddresses(std::string text) const {
  for (const char* host : kHosts) text = foundation::replaceAll(text, std::string("{{") + host + "}}", hostUrl(host));
  return text;
}

Reply Station::dispatch(Request& request) {
  std::optional<Route> route;
  {
    std::lock_guard lock(mutex_);
    if (auto h = exact_.find(request.host); h != exact_.end())
      if (auto a = h->second.find(request.action); a != h->second.end()) route = a->second;
    if (!route)
      if (auto h = prefixes_.find(request.host); h != prefixes_.end())
        for (const auto& [prefix, r] : h->second)
          if (foundation::startsWith(request.action, prefix)) {
            route = r;
            break;
          }
  }
  if (!route) {
    Reply missing = Reply::failure(kNoSuchAction, "没有这个接口：" + request.action);
    missing.status = 404;
    return missing;
  }
  if (route->signing == Signing::Full) {
    auto edition = checkSignature(request);
    if (!edition) return Reply::failure(kBadSignature, "签名校验失败");
    request.edition = *edition;
  }
  return route->handler(request);
}

bool Station::start(int port) {
  stop();
  server_ = std::make_unique<Server>();
  auto handle = [this](const httplib::Request& in, httplib::Response& out) {
    Request request;
    request.method = in.method;
    request.target = in.target.empty() ? in.path : in.target;
    for (const auto& [n, v] : in.headers)
      if (n != "LOCAL_ADDR" && n != "LOCAL_PORT" && n != "REMOTE_ADDR" && n != "REMOTE_PORT")  // the server's own notes
        request.headers.emplace_back(n, v);
    request.body = in.body;

    std::string path = request.target;
    std::string query;
    if (auto q = path.find('?'); q != std::string::npos) {
      query = path.substr(q + 1);
      path = path.substr(0, q);
    }
    query = withoutSignature(query, request.signature);
    std::string rest = path.size() > 1 ? path.substr(1) : "";
    auto slash = rest.find('/');
    std::string host = rest.substr(0, slash);
    for (const char* known : kHosts)
      if (host == known) request.host = host;
    std::string action = slash == std::string::npos ? "" : rest.substr(slash + 1);
    if (request.host == "user" && foundation::startsWith(action, "v2/api/")) action = action.substr(7);
    request.action = query.empty() ? action : action + "?" + query;

    if (in.is_multipart_form_data()) {
      for (const auto& [name, part] : in.files)
        if (part.filename.empty())
          request.params[name] = part.content;
        else
          request.files.push_back({name, part.filename, part.content_type, part.content});
    } else if (!in.body.empty()) {
      auto parsed = foundation::parseJson(in.body);
      if (parsed && parsed->is_object()) request.params = *parsed;
    }

    Reply reply = dispatch(request);
    std::function<void(const std::string&)> sink;
    {
      std::lock_guard lock(mutex_);
      log_.push_back(request);
      sink = sink_;
    }
    if (sink) sink(request.line());
    out.status = reply.status;
    for (const auto& [name, value] : reply.headers) out.set_header(name, value);
    out.set_content(reply.raw ? *reply.raw : foundation::toCompactJson(reply.body), reply.contentType.c_str());
  };
  // One request per connection: a stopping station never waits on idle connections, and a
  // client's parallel requests never queue behind kept-alive ones.
  server_->http.set_keep_alive_max_count(1);
  server_->http.set_tcp_nodelay(true);
  server_->http.new_task_queue = [] { return new httplib::ThreadPool(16); };
  server_->http.Get(".*", handle);
  // The content site's pages post plain forms. The HTTP library refuses a form body over 8 KB with
  // an empty 413 (a blank page, the text gone), less than the feedback form's 2,000 Chinese
  // characters take once escaped; this route reads the body itself, so every body the form
  // allows reaches the page, and only one far beyond any form is refused, with a sentence.
  server_->http.Post("/mob/index\\.php",
                     [handle](const httplib::Request& in, httplib::Response& out, const httplib::ContentReader& read) {
                       constexpr size_t kLargestForm = 1 << 20;
                       httplib::Request whole = in;
                       const bool complete = read([&whole](const char* data, size_t length) {
                         if (whole.body.size() + length > kLargestForm) return false;
                         whole.body.append(data, length);
                         return true;
                       });
                       if (complete) return handle(whole, out);
                       out.status = 413;
                       out.set_content(
                           "<!DOCTYPE html><html><head><meta charset=\"utf-8\"></head><body><p>提交的内容过多，"
                           "请精简后再提交</p></body></html>",
                           "text/html; charset=utf-8");
                     });
  server_->http.Post(".*", handle);
  server_->http.Put(".*", handle);
  server_->http.Delete(".*", handle);
  // The library's default also sets SO_REUSEPORT, which lets a second station bind a port the
  // first one listens on and take half of its requests. SO_REUSEADDR alone still lets a restarted
  // station take its port back from lingering TIME_WAIT connections, yet refuses a live listener.
  server_->http.set_socket_options([](int sock) {
    int yes = 1;
    ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  });
  startError_.clear();
  errno = 0;
  bool bound = false;
  if (port == 0) {
    port_ = server_->http.bind_to_any_port(options_.host);
    bound = port_ > 0;
  } else {
    bound = server_->http.bind_to_port(options_.host, port);
    if (bound) port_ = port;
  }
  if (!bound) {
    startError_ = errno ? std::strerror(errno) : "the address cannot be bound";
    server_.reset();
    return false;
  }
  Server* s = server_.get();
  s->thread = std::thread([s] { s->http.listen_after_bind(); });
  // The listening loop reports itself running at once; a loop that never does has failed.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!s->http.is_running()) {
    if (std::chrono::steady_clock::now() > deadline) {
      startError_ = "the listening loop did not start";
      stop();
      return false;
    }
    std::this_thread::yield();
  }
  return true;
}

void Station::stop() {
  if (!server_) return;
  server_->http.stop();
  if (server_->thread.joinable()) server_->thread.join();
  server_.reset();
}

namespace {

// The configuration host, the maker's version check and menus, the start-up advert, the on-demand
// catalogue and the store's lookup and page.
struct DefaultRoutes {
  Station& station;
  std::string host;         // the address the station listens on, handed out for the log server
  std::string picturesDir;  // the station's drawn pictures

  // The regional configuration: the service hosts are the station's own prefixes. The user host
  // is handed out without its trailing "/", as the servers do; the application adds it.
  Reply configuration(const Request&) const {
    const int logPort = station.logServerPort();
    std::string user = station.hostUrl("user");
    user.pop_back();
    Json servers = {{"user", user},
                    {"mob", station.hostUrl("mob")},
                    {"fun", station.hostUrl("fun")},
                    {"bbs", station.hostUrl("bbs")},
                    {"pai", station.hostUrl("pai")},
                    {"microlive", station.hostUrl("microlive")}};
    return Reply::ok({{"servers", servers},
                      {"logServer", {{"server_ip", host}, {"server_port", logPort}}},
                      {"nowTime", station.nowTime()}});
  }

  // The menus' icons, drawn by the build with the application's pictures.
  Reply icon(const Request& request) const {
    std::string name = request.action.substr(std::string("icons/").size());
    if (auto q = name.find('?'); q != std::string::npos) name.resize(q);
    std::string bytes;
    if (!isPlainFileName(name) || !foundation::paths::readFile(picturesDir + "/icons/" + name, bytes)) {
      Reply missing = Reply::failure(404, "图片不存在");
      missing.status = 404;
      return missing;
    }
    Reply reply;
    reply.contentType = "image/png";
    reply.raw = std::move(bytes);
    return reply;
  }

  // The side-menu tree; a county chosen on the county page gets its own when the station has one.
  Reply menus(const Request& request) const {
    Json menus;
    if (request.header("X-Type").value_or("") == "sudoku") {
      std::string site = request.header("X-Site").value_or("");
      bool plain = !site.empty();
      for (char c : site)
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) plain = false;
      if (plain) menus = station.data("menus_" + site);
    }
    if (!menus.is_array()) menus = station.data("menus");
    if (!menus.is_array()) return Reply::failure(1, "菜单数据缺失");
    return Reply::ok(menus);
  }

  Reply update(const Request&) const {
    Json update = station.data("update");
    return update.is_object() ? Reply::ok(update) : Reply::failure(1, "暂无版本信息");
  }

  // The public-service child menus.
  Reply menuTree(const Request& request) const {
    Json trees = station.data("menu_tree");
    std::string id = foundation::jsonString(request.params, "menu_id");
    if (trees.is_object() && trees.contains(id)) return Reply::ok(trees[id]);
    return Reply::failure(1, "菜单不存在");
  }

  // The start-up advert (the paged lists of a category are NewsRoutes.cpp's).
  Reply advert(const Request&) const {
    Json advert = station.data("advert");
    if (!advert.is_object()) return Reply::failure(1, "暂无广告");
    // The picture addresses point back at this station, whatever port it listens on.
    auto text = foundation::parseJson(foundation::replaceAll(advert.dump(), "{{mob}}", station.hostUrl("mob")));
    return text ? Reply::ok(*text) : Reply::failure(1, "暂无广告");
  }

  // The on-demand catalogue: a root category whose first child holds the categories with their
  // programme series. An unknown category answers its message inside `data`, where the catalogue
  // page reads it.
  Reply catalogue(const Request& request) const {
    Json catalogue = station.data("categorys");
    const std::string catid = foundation::jsonString(request.params, "catid");
    if (!catalogue.is_object() || !catalogue.contains(catid) || !catalogue[catid].is_object()) {
      Reply r = Reply::failure(1, "栏目不存在");
      r.body["data"] = {{"message", "栏目不存在"}};
      return r;
    }
    return Reply::ok(catalogue[catid]);
  }

  // The application's page in the store (the lookup's trackViewUrl), which the version check asks
  // the system to open.
  Reply storePage(const Request&) const {
    Json lookup = station.data("store_lookup");
    std::string version;
    if (lookup.is_object() && lookup.contains("results") && lookup["results"].is_array() && !lookup["results"].empty())
      version = foundation::jsonString(lookup["results"][0], "version");
    Reply r;
    r.contentType = "text/html; charset=utf-8";
    r.raw =
        "<!DOCTYPE html>\n<html>\n<head><meta charset=\"utf-8\"><title>应用商店</title></head>\n<body>\n"
        "<h1>本台新闻客户端</h1>\n<p>最新版本 " +
        htmlEscaped(version) + "</p>\n</body>\n</html>\n";
    return r;
  }

  // The store lookup of the version check.
  Reply lookup(const Request&) const {
    Reply r;
    r.body = station.data("store_lookup");
    if (!r.body.is_object()) r.body = {{"resultCount", 0}, {"results", Json::array()}};
    return r;
  }
};

}  // namespace

void Station::installDefaultRoutes() {
  auto routes = std::make_shared<DefaultRoutes>(DefaultRoutes{*this, options_.host, options_.picturesDir});
  addRoutes({
      {"config", "api.php?os=iPhone", on(routes, &DefaultRoutes::configuration)},
      {"config", "icons/*", on(routes, &DefaultRoutes::icon), Signing::None},
      {"config", "menus.php", on(routes, &DefaultRoutes::menus)},
      {"maker", "api/update", on(routes, &DefaultRoutes::update)},
      {"maker", "api/menu/tree", on(routes, &DefaultRoutes::menuTree)},
      {"mob", "mob.php?m=mobile&c=showposter&a=newst", on(routes, &DefaultRoutes::advert)},
      {"mob", "mob.php?m=mobile&c=index&a=categorys&_version=v2", on(routes, &DefaultRoutes::catalogue)},
      {"store", "app/*", on(routes, &DefaultRoutes::storePage), Signing::None},
      {"store", "lookup", on(routes, &DefaultRoutes::lookup), Signing::None},
      {"store", "lookup?*", on(routes, &DefaultRoutes::lookup), Signing::None},
  });
}

}  // namespace station
