// The station's sample data leads somewhere: every address the station hands out, in its sample
// files and in the replies that build addresses of their own (episodes, streams, avatars, a reader's
// uploads after a post and its video's cover), answers from a station on a port other than the
// default, no sample names a fixed port, and every row of every list opens what it leads to.
#include "points/PointsFixture.h"
#include "support/TempDir.h"

#include "platform/foundation/Crypto.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/Text.h"
#include "platform/net/HttpClient.h"
#include "platform/ui/Image.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace station_addresses_test {
namespace {

constexpr const char* kListsAction = "mob.php?m=mobile&c=index&a=lists&_version=v2";
constexpr const char* kShowAction = "mob.php?m=mobile&c=index&a=show&_version=v2";
constexpr const char* kCategoryAction = "mob.php?m=mobile&c=index&a=category&_version=v2";

// The addresses written in a text: http(s) addresses, and in a web page the root-relative
// references of its src and href attributes.
std::vector<std::string> addressesIn(const std::string& text) {
  static const std::regex absolute("https?://[A-Za-z0-9._~:/?#@!$&*+,=%-]+");
  static const std::regex relative("(?:src|href)=\"(/[^\"/][^\"]*)\"");
  std::vector<std::string> out;
  for (std::sregex_iterator it(text.begin(), text.end(), absolute), end; it != end; ++it) out.push_back(it->str());
  for (std::sregex_iterator it(text.begin(), text.end(), relative), end; it != end; ++it) out.push_back((*it)[1]);
  return out;
}

class SampleAddresses : public points_test::PointsWorld {
 protected:
  void SetUp() override {
    points_test::PointsWorld::SetUp();
    ASSERT_NE(station.port(), station::Station::kDefaultPort);
  }

  // Notes every address of a text; `where` names the text in a failure.
  void note(const std::string& text, const std::string& where) {
    static const std::regex loopback("^https?://(127\\.0\\.0\\.1|localhost)(:[0-9]+)?/");
    for (std::string address : addressesIn(text)) {
      if (address.front() == '/') address = station.baseUrl() + address.substr(1);
      if (address.rfind(station.baseUrl(), 0) == 0) {
        bool host = false;
        for (const char* h : station::kHosts)
          host = host || address == station.hostUrl(h) || address + "/" == station.hostUrl(h);
        // A live stream handed out with an expired signature is refused until the player asks
        // for the address of the moment.
        if (address.find("wsSecret=expired") != std::string::npos)
          expired.insert(address);
        else if (!host)
          found.emplace(address, where);
      } else if (std::regex_search(address, loopback)) {
        ADD_FAILURE() << where << " hands out " << address << ", which is not this station's port " << station.port();
      }
    }
  }

  // A request signed as the application signs it (with the edition's keys and, once signed in,
  // the session), sent straight to the station; the reply's `data`. The request layer's own
  // logging of hundreds of replies would make the walk many times slower.
  Json ask(const std::string& host, const std::string& action, const Json& params) {
    const auto& [encryptKey, funKey] = station.editionKeys().at("VelMora");
    Json signedParams = params;
    const std::string t = "1765600000";
    signedParams["t"] = t;
    signedParams["v"] = foundation::md5Hex(t + encryptKey);
    signedParams["client"] = "app";
    if (auto auth = UserService::sharedInstance().auth()) signedParams["auth"] = *auth;
    net::HttpRequest request;
    request.method = "POST";
    request.url = station.hostUrl(host) + action + (action.find('?') == std::string::npos ? "?" : "&") +
                  "__=" + station::Station::sign(signedParams, funKey);
    request.body = signedParams.dump();
    request.headers.emplace_back("Content-Type", "application/json");
    const net::HttpResult result = net::HttpClient::shared().sendBlocking(request);
    const auto reply = foundation::parseJson(result.response.body);
    const std::string what = host + " " + action + " " + params.dump();
    if (!reply || !reply->is_object()) {
      ADD_FAILURE() << what << ": " << result.error << " " << result.response.body;
      return Json();
    }
    EXPECT_EQ(foundation::jsonInt(*reply, "code", -1), 0) << what << " " << reply->dump();
    note(reply->dump(), what);
    return reply->contains("data") ? (*reply)["data"] : Json();
  }

  // Every address noted so far answers 200; pages are read for the addresses they hold in turn.
  // The number of addresses fetched.
  size_t fetchAll() {
    std::set<std::string> fetched;
    while (!found.empty()) {
      const auto [address, where] = *found.begin();
      found.erase(found.begin());
      // One fetch per media file and picture: their queries only tell the sample's uses apart.
      std::string key = address.substr(0, address.find('?'));
      const bool file = foundation::endsWith(key, ".mp4") || foundation::endsWith(key, ".m4a") ||
                        foundation::endsWith(key, ".mp3") || foundation::endsWith(key, ".png") ||
                        foundation::endsWith(key, ".jpg");
      if (!file) key = address;
      if (!fetched.insert(key).second) continue;
      net::HttpRequest request;
      request.url = address;
      const net::HttpResult result = net::HttpClient::shared().sendBlocking(request);
      EXPECT_EQ(result.response.status, 200) << address << " (from " << where << ") " << result.error;
      if (result.response.header("Content-Type").rfind("text/html", 0) == 0) note(result.response.body, address);
    }
    return fetched.size();
  }

  // Opens a row of a list as the jump dispatcher does, asking the station for what the page it
  // opens asks for first: an article, picture set or audio item by its content id; a row that
  // leads elsewhere by its switch type. `where` names the list in a failure.
  void openRow(const Json& row, const std::string& where) {
    const std::string type = foundation::jsonString(row, "contenttype");
    const std::string title = where + " row " + foundation::jsonString(row, "title");
    if (type == "2" || type == "3" || type == "4") {
      const std::string contentid = foundation::jsonString(row, "contentid");
      const Json item = ask("mob", kShowAction,
                            {{"catid", foundation::jsonString(row, "catid")},
                             {"id", contentid.empty() ? foundation::jsonString(row, "id") : contentid}});
      EXPECT_TRUE(item.is_object()) << title;
      return;
    }
    ASSERT_EQ(type, "1") << title;
    const std::string kind = foundation::jsonString(row, "switch_type");
    const std::string value = foundation::jsonString(row, "switch_value_iphone");
    const std::vector<std::string> parts = foundation::split(value, ";;");
    if (kind == "new" || kind == "vod" || kind == "live") {
      // Without both parts the dispatcher opens nothing.
      ASSERT_GE(parts.size(), 2u) << title << ": " << kind << " " << value;
      if (kind == "live") {
        // The channel's own record, as the live page asks for it.
        EXPECT_TRUE(ask("mob", kShowAction, {{"catid", parts[0]}, {"id", parts[1]}}).is_object()) << title;
      } else {
        EXPECT_TRUE(ask("mob", kShowAction, {{"catid", parts[0]}, {"id", parts[1]}}).is_object()) << title;
      }
    } else if (kind == "microlive") {
      ask("microlive", "api/live/detail", {{"id", value}});
    } else if (kind == "cat_big") {
      // A topic collection opens by its category index.
      ask("mob", "mob.php?m=mobile&c=index&a=category_index&_version=v2", {{"catid", value}});
    } else if (kind == "cat_small" || kind == "cat_list") {
      ask("mob", kListsAction, {{"catid", value}, {"page", 1}, {"pagesize", 15}});
    } else if (kind == "url") {
      note(value, title);
      EXPECT_FALSE(addressesIn(value).empty()) << title << ": " << value;
    } else {
      // The shake game opens on the device; nothing to ask the station.
      EXPECT_EQ(kind, "shake") << title;
    }
  }

  std::multimap<std::string, std::string> found;  // address → where it was handed out
  std::set<std::string> expired;
};

TEST_F(SampleAddresses, EverySampleAddressAnswersOnThisPortAndNoneNamesAFixedPort) {
  static const std::regex fixedPort("(127\\.0\\.0\\.1|localhost):[0-9]+");
  size_t files = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(TVSTATION_DATA_DIR)) {
    const std::string path = entry.path().string();
    const std::string extension = entry.path().extension().string();
    if (!entry.is_regular_file() || (extension != ".json" && extension != ".html")) continue;
    std::string text;
    ASSERT_TRUE(foundation::paths::readFile(path, text)) << path;
    EXPECT_FALSE(std::regex_search(text, fixedPort)) << path << " names a fixed station address";
    ++files;
    if (extension == ".json") {
      // What a reply carries: the file with its host placeholders filled for this station.
      const Json sample = station.data(entry.path().stem().string());
      EXPECT_FALSE(sample.is_null()) << path << " is not JSON";
      note(sample.dump(), path);
    }
  }
  EXPECT_GT(files, 30u);
  // The sample web pages are read as the web container reads them.
  for (const auto& entry : std::filesystem::directory_iterator(std::string(TVSTATION_DATA_DIR) + "/web"))
    found.emplace(station.hostUrl("mob") + "web/" + entry.path().filename().string(), "data/web");
  EXPECT_GT(fetchAll(), 60u);
  EXPECT_TRUE(expired.empty()) << *expired.begin();
}

TEST_F(SampleAddresses, AddressesTheRepliesMakeAnswerToo) {
  // Every list of the news, topic and public-service samples, and every item of them.
  std::set<std::string> catids;
  const Json lists = station.data("lists"), services = station.data("pub_service"), vod = station.data("vod");
  for (const auto& [catid, list] : lists.items()) catids.insert(catid);
  for (const auto& [catid, category] : services["lists"].items()) catids.insert(catid);
  // Every row opens its page, which carries addresses of its own (an article's page and its body's
  // pictures, a picture set's pictures).
  size_t rows = 0;
  for (const auto& catid : catids) {
    const Json page = ask("mob", kListsAction, {{"catid", catid}, {"page", 1}, {"pagesize", 100}});
    for (const auto& item : page.value("lists", Json::array())) {
      openRow(item, "list " + catid);
      ++rows;
    }
  }
  // The people of the hall of fame, listed by the older list action.
  const Json fame = station.data("fame");
  for (const auto& [catid, people] : fame.items()) {
    const Json page =
        ask("mob", "mob.php?m=mobile&c=index&a=lists", {{"catid", catid}, {"page", 1}, {"pagesize", 100}});
    EXPECT_EQ(page.value("lists", Json::array()).size(), people.size()) << "hall of fame " << catid;
    for (const auto& person : page.value("lists", Json::array())) {
      openRow(person, "hall of fame " + catid);
      ++rows;
    }
  }
  EXPECT_GT(rows, 350u);
  for (const auto& item : vod["items"])
    ask("mob", kShowAction, {{"catid", "40"}, {"id", foundation::jsonString(item, "id")}});

  // The catalogue: every series opens as a topic with its episodes, and every episode plays.
  const Json catalogue = ask("mob", "mob.php?m=mobile&c=index&a=categorys&_version=v2", {{"catid", "40"}});
  size_t series = 0, episodes = 0;
  for (const auto& category : catalogue["children"][0]["children"])
    for (const auto& s : category["children"]) {
      const std::string catid = foundation::jsonString(s, "catid");
      ++series;
      EXPECT_EQ(ask("mob", kCategoryAction, {{"catid", catid}})["now"]["catname"], s["catname"]);
      const Json page = ask("mob", kListsAction, {{"catid", catid}, {"page", 1}, {"pagesize", 15}});
      EXPECT_FALSE(page.value("lists", Json::array()).empty()) << "series " << catid << " has no episodes";
      episodes += page.value("lists", Json::array()).size();
      // The newest episode opens with the address it plays.
      if (!page.value("lists", Json::array()).empty()) {
        const Json episode = ask("mob", kShowAction, {{"catid", catid}, {"id", page["lists"][0]["id"]}});
        EXPECT_FALSE(foundation::jsonString(episode, "videourl").empty()) << episode.dump();
      }
    }
  EXPECT_GT(series, 100u);
  EXPECT_GE(episodes, series);

  // Live channels and radio stations, live reports, cameras, comments.
  ask("mob", "mob.php?m=mobile&c=norviplay&a=live&_version=v2", {{"catid", "30"}});
  ASSERT_EQ(expired.size(), 1u) << "the sample's stale channel";
  for (const auto& address : expired) {
    net::HttpRequest request;
    request.url = address;
    EXPECT_EQ(net::HttpClient::shared().sendBlocking(request).response.status, 403) << address;
    ask("mob", "mob.php?m=mobile&c=norviplay&a=getliveurl&_version=v2", {{"liveurl", address}});
  }
  ask("fun", "program/radio", Json::object());
  const Json traffic = station.data("traffic");
  for (const auto& [catid, root] : traffic.items())
    for (const auto& category : root.value("children", Json::array()))
      for (const auto& camera : category.value("cameras", Json::array())) {
        // A camera is asked for by its content id, else its id.
        const std::string contentid = foundation::jsonString(camera, "contentid");
        ask("mob", kShowAction,
            {{"catid", category["catid"]},
             {"id", contentid.empty() ? foundation::jsonString(camera, "id") : contentid}});
      }
  for (const char* id : {"801", "802", "803", "804"}) {
    ask("microlive", "api/live/detail", {{"id", id}});
    ask("microlive", "api/live/getMoreNews", {{"id", id}, {"page", 1}, {"pagesize", 20}});
  }
  ask("mob", "mob.php?m=mobile&c=norvicomment&a=init2&_version=v2", {{"commentid", "content_12-3402-1"}, {"page", 1}});

  // A reader signs in and posts a picture and a video; their uploads come back with the others.
  signIn();
  const auto user = UserService::sharedInstance().userInfo();
  ASSERT_TRUE(user && user->avatar);
  note(*user->avatar, "the login's avatar");
  testing_support::TempDir ftpRoot;
  station.setFtpServer(ftpRoot.path(), 0);
  const std::string folder = "uploads/file/2026/1214/";
  std::filesystem::create_directories(ftpRoot.file(folder));
  std::filesystem::copy_file(testing_support::binaryDir() + "/media/pattern.mp4", ftpRoot.file(folder + "clip.mp4"));
  std::filesystem::copy_file(std::string(TVSTATION_DATA_DIR) + "/pictures/news_2.png",
                             ftpRoot.file(folder + "photo.png"));
  for (const char* name : {"photo.png", "clip.mp4"}) ask("pai", "api/upload/complete", {{"filepath", folder + name}});
  ask("pai", "api/article/post/",
      {{"article_title", "滨江步道的夜景很美"},
       {"article_content", "今晚拍到的滨江步道。"},
       {"channel_id", "2"},
       {"files", Json::array({{{"filepath", "/" + folder + "photo.png"}, {"filetype", "1"}, {"description", ""}},
                              {{"filepath", "/" + folder + "clip.mp4"}, {"filetype", "2"}, {"description", ""}}})}});
  const Json mine = ask("pai", "api/article/lists/", {{"page", "1"}, {"pagesize", "100"}, {"article_status", "-1"}});
  ASSERT_FALSE(mine.value("list", Json::array()).empty());
  EXPECT_EQ(mine["list"][0]["article_title"], "滨江步道的夜景很美");
  for (const auto& row : mine["list"]) {
    const Json detail = ask("pai", "api/article/get/", {{"article_id", row["article_id"]}});
    for (const auto& file : detail.value("files", Json::array()))
      if (foundation::jsonString(file, "filetype") == "2")
        ask("pai", "api/video/url", {{"filepath", foundation::jsonString(file, "filepath")}});
  }
  std::vector<std::string> uploads;
  for (const auto& [address, where] : found)
    if (address.rfind(station.hostUrl("pai") + "uploads/", 0) == 0) uploads.push_back(address);
  EXPECT_EQ(std::set<std::string>(uploads.begin(), uploads.end()),
            (std::set<std::string>{station.hostUrl("pai") + folder + "photo.png",
                                   station.hostUrl("pai") + folder + "clip.mp4",
                                   station.hostUrl("pai") + folder + "clip.mp4.jpg"}));
  // The video's cover is its first picture, not the stock one.
  const auto cover = ui::Image::withContentsOfFile(ftpRoot.file(folder + "clip.mp4.jpg"));
  ASSERT_TRUE(cover && !cover->isEmpty());
  EXPECT_GT(cover->size().width, 100);
  EXPECT_GT(fetchAll(), 500u);
}

}  // namespace
}  // namespace station_addresses_test
