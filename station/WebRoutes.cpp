// The station's web pages that the application's web container and fixed pages open: sample news
// and activity pages, the forum page of each edition, and the bodies of the fixed text pages.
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

Reply notFound() {
  Reply r;
  r.status = 404;
  r.raw = "<html><body>页面不存在</body></html>";
  r.contentType = "text/html; charset=utf-8";
  return r;
}

}  // namespace

void Station::installWebRoutes() {
  // Sample pages: /mob/web/<name>.html from data/web/, with "{{mob}}" standing for the content
  // host's address so that pictures and links point back at this station.
  auto page = [this](const std::string& name) -> Reply {
    std::string clean = name.substr(0, name.find('?'));
    if (!isPlainPageName(clean)) return notFound();
    std::string text;
    if (!foundation::paths::readFile(options_.dataDir + "/web/" + clean, text)) return notFound();
    text = foundation::replaceAll(text, "{{mob}}", hostUrl("mob"));
    text = foundation::replaceAll(text, "{{bbs}}", hostUrl("bbs"));
    return htmlReply(text);
  };
  addPrefixAction(
      "mob", "web/", [page](const Request& r) { return page(r.action.substr(4)); }, Signing::None);

  // The forum page of each edition (the editions' kBBSUrl: /bbs/<edition>/index.html).
  for (const auto& [edition, keys] : editionKeys_) {
    (void)keys;
    addPrefixAction(
        "bbs", foundation::toLower(edition) + "/", [page](const Request&) { return page("forum.html"); },
        Signing::None);
  }

  // The bodies of the fixed text pages, by the category that holds them.
  addAction("mob", "mob.php?m=mobile&c=index&a=category_show&_version=v2", [this](const Request& request) {
    Json pages = data("pages");
    const std::string catid = foundation::jsonString(request.params, "catid");
    if (!pages.is_object() || catid.empty() || !pages.contains(catid) || !pages[catid].is_object())
      return Reply::failure(1, "栏目不存在");
    return Reply::ok(pages[catid]);
  });
}

}  // namespace station
