#pragma once

#include "platform/foundation/Json.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The local station: one HTTP server that plays the broadcaster's hosts on loopback, each under its
// own path prefix (/config/, /user/, /mob/, /fun/, /bbs/, /pai/, /microlive/, /maker/, /store/).
// The configuration reply hands out those prefixes as the service hosts, so an application pointed
// at the station's configuration host talks to the station alone.
namespace station {

class PrizeBook;
class StateStore;

// The hosts the station plays, by path prefix.
inline constexpr const char* kHosts[] = {"config", "user", "mob", "fun", "bbs", "pai", "microlive", "maker", "store"};

// A file part of a multipart upload.
struct UploadedFile {
  std::string name;  // the form field
  std::string filename;
  std::string contentType;
  std::string content;
};

// One request as the station saw it. The request log keeps these, in arrival order.
struct Request {
  std::string method;
  std::string target;            // path and query exactly as sent
  std::string host;              // "mob", "user", …; "" when the path names no host
  std::string action;            // the path after the host prefix (and "v2/api/" for the user host), with
                                 // its query, without the signature parameter
  std::string signature;         // the `__` query parameter; "" when absent
  Json params = Json::object();  // the JSON body of a POST; the multipart text fields of an upload
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
  std::vector<UploadedFile> files;  // the file parts of a multipart upload
  std::string edition;              // kAppType of the edition whose keys signed it; "" for the empty keys

  // A header's value, matched without regard to case; none when absent.
  std::optional<std::string> header(const std::string& name) const;
  // One log line: method, target, parameters and headers, their secrets masked (LogMasker).
  std::string line() const;
};

struct Reply {
  int status = 200;
  Json body = Json::object();
  // When set, sent as it is instead of `body` (non-JSON replies, files).
  std::optional<std::string> raw;
  std::string contentType = "application/json; charset=utf-8";
  // Further headers of the reply (a redirect's Location).
  std::vector<std::pair<std::string, std::string>> headers;

  static Reply ok(Json data, std::string message = "成功");
  static Reply failure(int64_t code, std::string message);
};

// A file name a request may name inside one of the station's folders: letters, digits, '.', '-'
// and '_', no leading dot, at most 100 characters (nothing that leaves the folder).
bool isPlainFileName(std::string_view name);

// A user's text as the servers store it in HTML: markup characters escaped, so that it can never
// pose as markup (a quote of someone else).
std::string htmlEscaped(std::string_view text);

// How a route checks the request before its handler runs.
enum class Signing {
  Full,  // `__` over the JSON body and `v` over `t`, with an edition's keys
  None,  // unsigned (store lookup, uploads that carry no signature)
};

using Handler = std::function<Reply(const Request&)>;

// One row of a route table: the host, the action and its handler. An action that ends in "*" is a
// prefix: the row takes every action that begins with the rest (an exact action still wins).
struct RouteRow {
  std::string host;
  std::string action;
  Handler handler;
  Signing signing = Signing::Full;
};

// A handler that runs `member` (a function of the request) on the route state a file's routes
// share, which lives as long as one of its routes does.
template <class State, class Member>
Handler on(std::shared_ptr<State> state, Member member) {
  return [state = std::move(state), member](const Request& request) -> Reply {
    return std::invoke(member, *state, request);
  };
}

// The value of a sample the station keeps (Station::sample), null for none.
inline const Json& sampleOrNull(const std::shared_ptr<const Json>& sample) {
  static const Json none;
  return sample ? *sample : none;
}

namespace news_routes {
// One sample news item as a reply carries it: dated from its age, its addresses made whole.
Json replyItem(const Json& sample, int64_t now, const std::string& mob);
}  // namespace news_routes

class Station {
 public:
  struct Options {
    std::string host = "127.0.0.1";
    int logServerPort = 18081;
    std::string dataDir;      // sample data; the source tree's station/data by default
    std::string editionsDir;  // edition Info files; the source tree's app/resources/editions by default
    std::string mediaDir;     // sample media; the build tree's media folder by default
    std::string picturesDir;  // the station's drawn pictures; the build tree's resources/station by default
    // Each user starts with 20 favourites and 20 history items from the news samples, so the
    // user centre's lists page; tests start with none.
    bool sampleMarks = false;
    // Where the station keeps what it was given (accounts, sessions, posts, comments, votes,
    // points, prizes, uploaded pictures; see StateStore), so that a restart changes nothing a
    // reader sees; empty: kept in memory only, a clean station at every start.
    std::string stateDir;
    // Forget what the state folder kept (its state file and uploads) and begin from the samples.
    bool cleanState = false;
  };

  static constexpr int kDefaultPort = 18080;

  Station();
  explicit Station(Options options);
  ~Station();
  Station(const Station&) = delete;
  Station& operator=(const Station&) = delete;

  // Why the state folder could not be opened (another station uses it, no room, …); empty when it
  // was or none was asked for. Such a station keeps nothing.
  const std::string& stateError() const { return stateError_; }
  // The folder the submissions' FTP server should keep its files in (<stateDir>/uploads); empty
  // when the station keeps nothing.
  std::string uploadsFolder() const;

  // The state a route kept under `name` at an earlier run (StateStore), its addresses moved to
  // this station's; none when nothing was kept. Call after start(): the addresses need the port.
  std::optional<Json> keptState(const std::string& name) const;
  // Keeps a route's state under `name`; nothing happens when the station keeps nothing.
  void keepState(const std::string& name, const Json& value) const;
  StateStore& stateStore() const { return *state_; }

  // Starts serving on the port (0: a free port) in a thread of its own; false when it cannot bind,
  // also when another process already listens on the port.
  bool start(int port = kDefaultPort);
  // Why the last start failed ("Address already in use"); empty after a successful start.
  const std::string& startError() const { return startError_; }
  void stop();
  int port() const { return port_; }
  // "http://127.0.0.1:<port>/"
  std::string baseUrl() const;
  // The address of a host's prefix: "http://127.0.0.1:<port>/mob/".
  std::string hostUrl(const std::string& host) const;
  // A sample text with its host placeholders ("{{mob}}", "{{config}}", … one for each of kHosts)
  // replaced by those hosts' addresses on this station.
  std::string withHostAddresses(std::string text) const;

  // Routes. An exact action wins over a prefix route; later routes replace earlier ones.
  void addAction(const std::string& host, const std::string& action, Handler handler, Signing signing = Signing::Full);
  void addPrefixAction(const std::string& host, const std::string& prefix, Handler handler,
                       Signing signing = Signing::Full);
  // A route table, row by row in its order.
  void addRoutes(const std::vector<RouteRow>& rows);
  // The handler an action has so far (null when none): a later set of routes that answers only
  // some requests of an action hands the rest to it.
  Handler existingAction(const std::string& host, const std::string& action) const;

  // The request log, and a line sink that also receives every line (the program prints them).
  std::vector<Request> requestLog() const;
  void clearRequestLog();
  void setLogSink(std::function<void(const std::string& line)> sink);

  // A sample data file (<dataDir>/<name>.json); null when missing or not JSON.
  Json data(const std::string& name) const;
  // The same without a copy, for the routes that only read a large file: the parsed file as the
  // station keeps it; empty when the file is missing (a null value when it is not JSON).
  std::shared_ptr<const Json> sample(const std::string& name) const;

  // The server time handed out as `nowTime`; the device clock unless set.
  void setNowTime(std::optional<int64_t> seconds);
  int64_t nowTime() const;
  void setLogServerPort(int port);
  int logServerPort() const;

  // The FTP server of submissions (see FtpServer): its upload folder and port, which the FTP
  // account hands out and the upload routes look into. Port 18021 and no folder until set.
  static constexpr int kDefaultFtpPort = 18021;
  void setFtpServer(std::string root, int port);
  int ftpPort() const;
  std::string ftpRoot() const;
  // The cover of an uploaded video, by the path a post names it with ("/uploads/…/clip.mp4"): its
  // path under the pai host when the completion notice made one.
  std::optional<std::string> uploadedVideoCover(const std::string& filepath) const;

  // The signing keys of the editions, by kAppType: (kEncryptKey, kGameKey).
  const std::map<std::string, std::pair<std::string, std::string>>& editionKeys() const { return editionKeys_; }
  // Checks `v` and `__` of a request; the edition that signed it on success ("" for the empty
  // keys, which only the configuration host accepts).
  std::optional<std::string> checkSignature(const Request& request) const;

  // The signature rule shared with the application: MD5 of the non-empty value texts in ascending
  // key order, then the fun key. A value's text: a text as it is, an integral number in decimal, a
  // flag as 1 or 0, any array or object as its compact JSON.
  static std::string sign(const Json& params, const std::string& funKey);

  // Runs `change` on the record of the user whose session the request's `auth` names, under the
  // accounts' lock, and answers what it answers; a request without a valid session gets the
  // account host's refusal. Other hosts' actions (the store's exchange) change a user this way.
  using AccountChange = std::function<Reply(Json& userRecord)>;
  Reply withSignedInUser(const Json& params, const AccountChange& change) const;

  // The record id of the mark the request's signed-in user put on an item ("" when unmarked or
  // signed out): what an item's reply hands out as `ifinfavorite`.
  std::string favouriteRecord(const Json& params, const std::string& itemId) const;

  // The marks the favourite and history routes share.
  // A user's marks under `key` ("favorites", "bookmarks"), made (with the samples when asked for)
  // on first use.
  Json& userMarks(Json& user, const char* key) const;
  // One mark as a list hands it out: the sample item it names, `id` the mark's record id,
  // `contentid` the item's id.
  Json markedItem(const Json& mark) const;
  // A marks list action: with `page`, a page of the user's marks newest first; with only `id`,
  // removes those records ("7" or "7,9,12"). The texts are the refusals and the removal's message.
  struct MarkTexts {
    const char* noIds;
    const char* missing;
    const char* removed;
  };
  Reply marksAction(const Request& request, const char* key, const MarkTexts& texts) const;

  // Whether a request's `auth` names a current session (false before the account routes are in).
  bool isSignedIn(const Json& params) const { return isSignedIn_ && isSignedIn_(params); }

  // The users' prizes: the store's exchanges and the games' awards add to it, the prize actions
  // read and change it.
  PrizeBook& prizeBook() const { return *prizeBook_; }

 private:
  struct Route {
    Handler handler;
    Signing signing;
  };
  struct Server;

  void installDefaultRoutes();
  void installAccountRoutes();
  void installWebRoutes();
  void installNewsRoutes();
  // After the news routes: it answers the public-service categories' lists and hands the others on.
  void installPubServiceRoutes();
  void installLiveRoutes();
  void installMediaRoutes();
  void installUploadRoutes();
  void installFunMessageRoutes();
  void installStoreRoutes();
  void installServicesRoutes();
  void installFavouriteRoutes();
  void installUserCentreRoutes();
  void installCommentRoutes();
  void installVodRoutes();
  void installScreenRoutes();
  void installVoteRoutes();
  void installPrizeRoutes();
  void installGameRoutes();
  // After the store and the news routes: it answers the topics of the category index and hands
  // the store's banner on.
  void installTopicRoutes();
  void installLiveReportRoutes();
  void installSearchRoutes();
  // The editor's limits, channels and post; after the upload routes.
  void installSubmissionRoutes();
  // The user's own submissions read back: list, counts, detail, video address.
  void installMySubmissionRoutes();
  // The episodes of the on-demand catalogue's series; after the topic and the item routes, whose
  // other categories and ids it hands on.
  void installCatalogueRoutes();
  void loadEditionKeys();
  Reply dispatch(Request& request);

  Options options_;
  int port_ = 0;
  std::string startError_;
  std::map<std::string, std::pair<std::string, std::string>> editionKeys_;

  mutable std::mutex mutex_;
  std::map<std::string, std::map<std::string, Route>> exact_;
  std::map<std::string, std::vector<std::pair<std::string, Route>>> prefixes_;
  std::vector<Request> log_;
  std::function<void(const std::string&)> sink_;
  std::optional<int64_t> nowTime_;
  std::string ftpRoot_;
  int ftpPort_ = kDefaultFtpPort;
  std::function<Reply(const Json&, const AccountChange&)> accountAccess_;

  mutable std::mutex dataMutex_;
  mutable std::map<std::string, std::pair<std::filesystem::file_time_type, std::shared_ptr<const Json>>> dataCache_;

  // Whether a request's `auth` names a current session; set by the account routes for the other
  // hosts' actions that need a signed-in user.
  std::function<bool(const Json& params)> isSignedIn_;

  std::shared_ptr<PrizeBook> prizeBook_;
  std::shared_ptr<StateStore> state_;
  std::string stateError_;

  std::unique_ptr<Server> server_;
};

}  // namespace station
