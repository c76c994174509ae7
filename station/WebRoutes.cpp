// The station's web pages that the application's web container and fixed pages open: sample news
// and activity pages, the special-report pages of news items, the forum page of each edition, and
// the bodies of the fixed text pages.
#include "station/SampleItems.h"
#include "station/Station.h"

#include "platform/foundation/Json.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/Text.h"

#include <cctype>

namespace station {

namespace {

// Page names are plain file names: nothing can reach outside the pages folder.
bool isPlainPageName(const std::string& name) {
  if (name.empty() || !foundation::endsWith(name, ".html")) return false;
  for (unsigned char c : name)
    if (!(std::islower(c) || std::isdigit(c) || c == '_' || c == '-' || c == '.')) return false;
  return name.find("..") == std::string::npos;
}

Reply htmlReply(const std::string& page) {
  Reply r;
  r.raw = page;
  r.contentType = "text/html; charset=utf-8";
  return r;
}

// A member of a sample object that is itself an object; an empty object otherwise.
Json objectMember(const Json& object, const std::string& key) {
  if (!object.is_object()) return Json::object();
  auto it = object.find(key);
  return it != object.end() && it->is_object() ? *it : Json::object();
}

// A news item of any list by its id; null when no list holds it.
Json findNewsItem(const Json& lists, const std::string& id) {
  if (!lists.is_object() || id.empty()) return nullptr;
  for (const auto& [catid, list] : lists.items())
    if (list.is_array())
      for (const auto& item : list)
        if (item.is_object() && foundation::jsonString(item, "id") == id) return item;
  return nullptr;
}

Reply notFound() {
  Reply r;
  r.status = 404;
  r.raw = "<html><body>页面不存在</body></html>";
  r.contentType = "text/html; charset=utf-8";
  return r;
}

// The web pages' routes.
struct WebRoutes {
  Station& station;
  std::string dataDir;

  // Sample pages: /mob/web/<name>.html from data/web/, with "{{mob}}" standing for the content
  // host's address (and so on for every host) so that pictures and links point back at this
  // station.
  Reply samplePage(const std::string& name) {
    std::string clean = name.substr(0, name.find('?'));
    if (!isPlainPageName(clean)) return notFound();
    std::string text;
    if (!foundation::paths::readFile(dataDir + "/web/" + clean, text)) return notFound();
    return htmlReply(station.withHostAddresses(text));
  }
  Reply webPage(const Request& r) { return samplePage(r.action.substr(4)); }

  // An item's own page, /mob/special/<id>.html: the news item of data/lists.json, the on-demand
  // item of data/vod.json or the catalogue's episode with that id (its title, picture and summary)
  // in the page of data/special_page.html.
  Reply specialPage(const Request& r) {
    std::string name = r.action.substr(std::string("special/").size());
    name = name.substr(0, name.find('?'));
    if (!foundation::endsWith(name, ".html")) return notFound();
    const std::string id = name.substr(0, name.size() - 5);
    Json item = findNewsItem(sampleOrNull(station.sample("lists")), id);
    if (const Json vod = station.data("vod"); item.is_null() && vod.is_object() && vod.contains("items")) {
      Json byList = Json::object();
      byList["vod"] = vod["items"];
      item = findNewsItem(byList, id);
    }
    if (item.is_null())
      item = catalogueEpisode(sampleOrNull(station.sample("categorys")), id, station.nowTime(), station.hostUrl("mob"));
    std::string text;
    if (!item.is_object() || !foundation::paths::readFile(dataDir + "/special_page.html", text)) return notFound();
    text = foundation::replaceAll(text, "{{title}}", htmlEscaped(foundation::jsonString(item, "title")));
    text = foundation::replaceAll(text, "{{picture}}", htmlEscaped(foundation::jsonString(item, "thumb")));
    text = foundation::replaceAll(text, "{{description}}", htmlEscaped(foundation::jsonString(item, "description")));
    return htmlReply(text);
  }

  // The forum page of each edition (the editions' kBBSUrl: /bbs/<edition>/index.html), and the
  // forum's own front page, which the side menu's forum entry opens.
  Reply forumPage(const Request&) { return samplePage("forum.html"); }

  // The bodies of the fixed text pages, by the category that holds them. Each edition's site
  // numbers its pages its own way (one site's release notes carry the id of another's legal
  // notice), so the edition that signed the request picks the site; the game rules are everyone's.
  Reply fixedPage(const Request& request) {
    const Json pages = station.data("pages");
    const std::string catid = foundation::jsonString(request.params, "catid");
    if (!pages.is_object() || catid.empty()) return Reply::failure(1, "栏目不存在");
    const std::string site = foundation::jsonString(objectMember(pages, "editions"), request.edition, "main");
    for (const Json& table : {objectMember(objectMember(pages, "sites"), site), objectMember(pages, "shared")})
      if (const Json& page = objectMember(table, catid); !page.empty()) return Reply::ok(page);
    return Reply::failure(1, "栏目不存在");
  }
};

}  // namespace

void Station::installWebRoutes() {
  auto routes = std::make_shared<WebRoutes>(*this, options_.dataDir);
  std::vector<RouteRow> rows = {
      {"mob", "web/*", on(routes, &WebRoutes::webPage), Signing::None},
      {"mob", "special/*", on(routes, &WebRoutes::specialPage), Signing::None},
  };
  for (const auto& [edition, keys] : editionKeys_) {
    (void)keys;
    rows.push_back({"bbs", foundation::toLower(edition) + "/*", on(routes, &WebRoutes::forumPage), Signing::None});
  }
  rows.push_back({"bbs", "index.html*", on(routes, &WebRoutes::forumPage), Signing::None});
  rows.push_back({"mob", "mob.php?m=mobile&c=index&a=category_show&_version=v2", on(routes, &WebRoutes::fixedPage)});
  addRoutes(rows);
}

}  // namespace station
