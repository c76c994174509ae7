// The article page's share row and share button, and what a share reports.
#include "view/content/NewsContentController.h"

#include "lib/DataCenter/ContentModel.h"
#include "lib/DataCenter/class/netService/MobService.h"
#include "view/common/ShareModalView.h"
#include "view/common/ShareService.h"
#include "view/common/ViewTool.h"

#include "platform/foundation/Clock.h"
#include "platform/ui/Image.h"

#include <memory>
#include <string>

// Type 4 is the value that reaches the default branch in handShareData, which opens the share
// sheet.
void NewsContentController::touchShare(ui::Control*) { handShareData(4); }

// Describes the article through the model the page was opened with, not the loaded _contentEntity.
// Without that model the content type is "0", the flags are 0, and switchType, ppage and fromlocal
// are left out. The flags go out as the numbers 0 and 1, while the content type and the time go
// out as strings.
Json NewsContentController::shareStatisticsData() const {
  Json stats = {{"pageName", "新闻"},
                {"contentId", contentid_},
                {"catId", catid_},
                {"isPush", isFromPush_ ? 1 : 0},
                {"viewTime", std::to_string(static_cast<int64_t>(foundation::now()))},
                {"source", "1"}};
  const ContentModel* opener = contentModel_.get();
  stats["contentType"] = std::to_string(opener ? opener->contenttype : 0);
  stats["istop"] = opener && opener->isTop ? 1 : 0;
  stats["isFromInterest"] = opener && opener->isGuess ? 1 : 0;
  stats["isRelation"] = opener && opener->isRelation ? 1 : 0;
  if (opener) {
    if (opener->switch_type) stats["switchType"] = *opener->switch_type;
    const std::string fullPath = opener->full_path.value_or("");
    stats["ppage"] = ViewTool::parentPath(fullPath);
    stats["fromlocal"] = fullPath;
  }
  return stats;
}

// Types 1 to 3 go straight to one service and 4 opens the sheet; other values, or a page not
// loaded yet, do nothing.
void NewsContentController::handShareData(int32_t type) {
  if (!_contentEntity || type < 1 || type > 4) return;
  const std::string thumb = _contentEntity->thumb.value_or("");
  std::weak_ptr<NewsContentController> weak = sharedAs<NewsContentController>();
  // The download's callback takes its own copy of this lambda, because it may run after
  // handShareData has returned. For the same reason the page is held weakly and its article is
  // checked again.
  auto share = [weak, type](const std::shared_ptr<ui::Image>& image) {
    auto self = weak.lock();
    if (!self || !self->_contentEntity) return;
    const std::string title = self->_contentEntity->title.value_or("");
    const std::string url = self->_contentEntity->url.value_or("");
    // A title "A" with the address "u" gives "A 网站：u".
    const std::string text = title + " 网站：" + url;
    auto& service = ShareService::sharedInstance();
    switch (type) {
      case 1: service.shareWeixiSession(title, text, url, image); break;
      case 2: service.shareWeixiTimeline(title, text, url, image); break;
      case 3: service.shareWeibo(title, text, url, image); break;
      default: self->openShareSheet(image);
    }
  };
  if (thumb.empty()) {
    share(nullptr);
    return;
  }
  // From the picture cache (at once when it is there); a picture that cannot be had leaves the
  // share without one.
  MobService::sharedInstance().downloadImg(
      thumb, [share](const std::string&, const std::string&, const std::optional<std::string>& path) {
        share(path ? ui::Image::withContentsOfFile(*path) : nullptr);
      });
}

void NewsContentController::openShareSheet(const std::shared_ptr<ui::Image>& image) {
  if (!_shareModalView || !_contentEntity) return;
  const std::string title = _contentEntity->title.value_or("");
  const std::string url = _contentEntity->url.value_or("");
  // The sheet is filled before it is shown, so it can't open with the article or picture of an
  // earlier share.
  _shareModalView->content = title + " 网站：" + url;
  _shareModalView->url = url;
  _shareModalView->title = title;
  _shareModalView->image = image;
  _shareModalView->show(false);
  // Statistics are handed over on this path; the direct types 1 to 3 pass none from here.
  ShareService::sharedInstance().shareAndStatisticsData(shareStatisticsData());
}
