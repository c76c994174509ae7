/*
 * Fetches one on-demand item and, when it arrives, fills the page's view with a player area, a tab
 * strip and the tab contents. attach creates the object and sends the request; the reply stores
 * item_ and calls build. The page may come into view before or after that reply, so inView_
 * remembers an early start and build then begins playback itself. playing_ links player and
 * episode list: a chosen episode goes to the player, the player's own move goes back to the list.
 * stop drops the player but keeps playing_, so a later start takes up the same episode.
 */
#include "view/media/MediaVodTabs.h"

#include "lib/DataCenter/ContentModel.h"
#include "lib/DataCenter/ResponseModel.h"
#include "lib/DataCenter/class/netService/MobService.h"
#include "view/media/MediaContentInfoController.h"
#include "view/media/VideoView.h"

#include "platform/foundation/Logger.h"
#include "platform/ui/Nib.h"
#include "platform/ui/Screen.h"

#include <algorithm>

std::shared_ptr<MediaVodTabs> MediaVodTabs::attach(ui::ViewController& page, const std::string& catid,
                                                   const std::string& contentid) {
  // The shared pointer has to own the object before load runs, because weak_from_this is still
  // empty inside the constructor. The callbacks hold weak pointers only, so the caller must keep
  // the result.
  std::shared_ptr<MediaVodTabs> tabs(new MediaVodTabs(page, catid, contentid));
  tabs->load();
  return tabs;
}

MediaVodTabs::MediaVodTabs(ui::ViewController& page, std::string catid, std::string contentid)
    : page_(&page), catid_(std::move(catid)), contentid_(std::move(contentid)) {}

void MediaVodTabs::load() {
  std::weak_ptr<MediaVodTabs> weak = weak_from_this();
  MobService::sharedInstance().requestWithInfo(
      Json{{"catid", catid_}, {"id", contentid_}}, kShowAction, "POST",
      [weak](const ResponseModel& response) {
        auto self = weak.lock();
        if (!self) return;
        // On this path item_ stays empty and nothing is built; a later start only sets inView_.
        if (response.code() != 0 || !response.data().is_object()) {
          foundation::log::info("vod: no item for " + self->catid_ + "/" + self->contentid_);
          return;
        }
        self->item_ = BaseModel::make<ContentModel>(response.data());
        self->build();
      },
      [](const std::string& error) { foundation::log::info("vod: the item request failed: " + error); });
}

void MediaVodTabs::build() {
  // page_ is a raw pointer, so the page must outlive the tabs.
  ui::View* root = page_->view();
  if (!root || !item_) return;
  const double width = root->bounds().width();
  // At a width of 400 the player area is 300 high, the strip lies at 300 and the content begins at
  // 340. A view lower than that gives a content height of 0, not a negative one.
  const double videoHeight = width * 3 / 4;
  area_ = std::make_shared<ui::View>(ui::Rect(0, 0, width, videoHeight));
  area_->setBackgroundColor(ui::Color::black());
  strip_ = std::make_shared<ui::View>(ui::Rect(0, videoHeight, width, kTabHeight));
  strip_->setBackgroundColor(ui::Color::white());
  content_ = std::make_shared<ui::View>(
      ui::Rect(0, videoHeight + kTabHeight, width, std::max(0.0, root->bounds().height() - videoHeight - kTabHeight)));
  content_->setClipsToBounds(true);
  root->addSubview(area_);
  root->addSubview(strip_);
  root->addSubview(content_);

  info_ = std::make_shared<MediaContentInfoController>();
  info_->setCatid(catid_);
  info_->setContentid(contentid_);
  info_->setContentModel(item_);
  // tabs_, names and tabButtons_ must keep the same order, since one index serves all three.
  tabs_.push_back(info_);
  std::vector<std::string> names = {"详情"};
  if (!item_->series_list.empty()) {
    episodes_ = std::make_shared<MediaEpisodeController>();
    episodes_->setSelectIndex(0);
    episodes_->setEpisodes(item_->series_list);
    episodes_->setSeriesType(item_->series_type);
    episodes_->setDelegate(this);
    tabs_.push_back(episodes_);
    names.push_back("剧集");
  }
  // names holds at least the first title, so the division has no zero case; two tabs at a width of
  // 400 get 200 each.
  const double tabWidth = width / static_cast<double>(names.size());
  for (size_t i = 0; i < tabs_.size(); ++i) {
    auto button = std::make_shared<ui::Button>(ui::Rect(tabWidth * static_cast<double>(i), 0, tabWidth, kTabHeight));
    button->setTitle(names[i], ui::ControlStateNormal);
    // The button is owned by this object, so a strong pointer in its action would form a cycle.
    std::weak_ptr<MediaVodTabs> weak = weak_from_this();
    button->addTarget(
        button.get(),
        [weak, i](ui::Control*, const ui::Event*) {
          if (auto self = weak.lock()) self->selectTab(i);
        },
        ui::ControlEventTouchUpInside);
    strip_->addSubview(button);
    tabButtons_.push_back(button);
    page_->addChildViewController(tabs_[i]);
    ui::View* tabView = tabs_[i]->view();
    tabView->setFrame(content_->bounds());
    content_->addSubview(tabView->sharedAs<ui::View>());
  }
  selectTab(0);
  if (inView_) play();
}

// An index beyond the tabs hides them all.
void MediaVodTabs::selectTab(size_t index) {
  for (size_t i = 0; i < tabs_.size(); ++i) {
    tabs_[i]->view()->setHidden(i != index);
    tabButtons_[i]->setTitleColor(i == index ? ui::Color::rgb255(65, 94, 168) : ui::Color::rgb255(65, 65, 65),
                                  ui::ControlStateNormal);
  }
}

void MediaVodTabs::start() {
  inView_ = true;
  if (item_ && area_) play();
}

void MediaVodTabs::play() {
  // A repeated start keeps the running player. If the interface file yields no view, video_ stays
  // empty and the next start tries again.
  if (video_) return;
  video_ = ui::Nib::loadFirst<VideoView>(VideoView::kInterfaceFile);
  if (!video_) return;
  video_->setFrame(area_->bounds());
  area_->addSubview(video_);
  video_->setDelegate(this);
  if (item_->series_list.empty())
    video_->playContent(item_);
  else
    video_->playSeries(item_, playing_);
}

void MediaVodTabs::stop() {
  inView_ = false;
  if (!video_) return;
  video_->back();
  video_->cansuo();
  video_->removeFromSuperview();
  video_.reset();
}

void MediaVodTabs::onManualTouchEpisode(int64_t index) {
  if (!item_ || index < 0 || static_cast<size_t>(index) >= item_->series_list.size()) return;
  playing_ = static_cast<int>(index);
  // Without a player the choice is only remembered, and the next play begins with it.
  if (video_) video_->playSeries(item_, playing_);
}

void MediaVodTabs::onDidPlaySeries(int index) {
  playing_ = index;
  if (episodes_) episodes_->refrshViewWithIndex(index);
}
