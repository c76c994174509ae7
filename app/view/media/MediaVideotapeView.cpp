/*
 * Runs a pull-to-refresh page with a banner on top and a stack of category blocks below. load
 * requests the banner first, and its reply starts the category request; showCategories then
 * replaces the channels and addTvTable builds a block for each. The two height fields act as
 * layout state: code that changes a height stores it there and calls layoutPage, which places
 * everything and sets the content size. layoutPage and scrolling both end in showBlocksInSight,
 * which gives rows only to blocks near the screen. A block that folds reports back, and the stack
 * is laid out again.
 */
#include "view/media/MediaVideotapeView.h"

#include "lib/DataCenter/ContentModel.h"
#include "lib/DataCenter/class/netService/MobService.h"
#include "lib/DataCenter/models/media/ChannelModel.h"
#include "service/StatisticsService.h"
#include "view/common/AlertTool.h"
#include "view/common/ContentSlide.h"
#include "view/common/JumpDispatcher.h"
#include "view/common/ScreenFactory.h"
#include "view/common/ScrollViewRefresh.h"
#include "view/common/SlideItem.h"
#include "view/common/SlideView.h"
#include "view/common/ViewTool.h"
#include "view/media/MediaVideotapeTableView.h"
#include "view/news/SpecialMiniController.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Logger.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Nib.h"
#include "platform/ui/Screen.h"

#include <algorithm>

namespace {

// The widths written as "- 20" in this file are the screen less this margin on both sides, so a
// new margin means changing them too.
constexpr double kMargin = 10;
constexpr double kMoreButtonHeight = 30;

// The interface file: a page-sized scrolling view holding the banner holder, the more button (hidden
// until a banner arrives) and the holder of the category blocks.
ui::Nib::Objects buildVideotapeView(ui::Responder*) {
  const ui::Rect screen = ui::Screen::mainBounds();
  auto view = std::make_shared<MediaVideotapeView>();
  view->setFrame(screen);
  view->setBackgroundColor(ui::Color::rgb255(248, 248, 248));
  view->scrollView = std::make_shared<ui::ScrollView>(ui::Rect(0, 0, screen.width(), screen.height()));
  view->scrollView->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
  view->scrollView->setAlwaysBounceVertical(true);
  view->slideCollectionView = std::make_shared<ui::View>(ui::Rect(kMargin, kMargin, screen.width() - 20, 0));
  view->addRecommendBtn = std::make_shared<ui::Button>(ui::Rect(kMargin, 0, screen.width() - 20, kMoreButtonHeight));
  view->addRecommendBtn->setTitle("更多", ui::ControlStateNormal);
  view->addRecommendBtn->setTitleColor(ui::Color::rgb255(89, 89, 89), ui::ControlStateNormal);
  view->addRecommendBtn->titleLabel().setFont(ui::Font::systemFont(14));
  view->addRecommendBtn->setImage(ui::Image::named("media_more_down"), ui::ControlStateNormal);
  view->addRecommendBtn->setHidden(true);
  view->addRecommendBtn->setEnabled(false);
  view->bottomView = std::make_shared<ui::View>(ui::Rect(0, 0, screen.width(), 0));
  view->scrollView->addSubview(view->slideCollectionView);
  view->scrollView->addSubview(view->addRecommendBtn);
  view->scrollView->addSubview(view->bottomView);
  view->addSubview(view->scrollView);
  return {view};
}

}  // namespace

MediaVideotapeView::~MediaVideotapeView() {
  // The scroll view is shared and may outlive this view, so it must not keep a pointer to it as an
  // observer.
  if (scrollView) scrollView->removeObserver(this);
}

void MediaVideotapeView::awakeFromNib() {
  ui::View::awakeFromNib();
  if (scrollView) scrollView->addObserver(this);
  // The time the page was set up; it goes along with each banner click that is reported.
  intoTime_ = static_cast<int64_t>(foundation::now());
  keys_ = kBannerKeys;
  if (scrollView) addHeaderWithTarget(*scrollView, this, &MediaVideotapeView::load);
  slides_.clear();
  channels_.clear();
  if (slideCollectionView) {
    slideCollectionView->layer().cornerRadius = 4;
    slideCollectionView->setClipsToBounds(true);
  }
  // On a 320 pt screen the banner is 300 wide and 300 * 0.421875 = 126.5625 tall. This must be set
  // before layoutPage, which places everything below the banner by it.
  slideViewHeightConstraint = (ui::Screen::mainBounds().width() - 20) * kBannerRatio;
  if (addRecommendBtn)
    addRecommendBtn->addTarget(this, &MediaVideotapeView::touchAddRecommend, ui::ControlEventTouchUpInside);
  layoutPage();
}

// Index 3 gives 103 and index 12 gives 1012. The fixed prefix keeps the tags distinct, and
// onDidTouchFlodBtn uses them to find the blocks in category order.
int64_t MediaVideotapeView::blockTag(size_t index) { return std::stoll("10" + std::to_string(index)); }

void MediaVideotapeView::load() {
  AlertTool::showHUD("");
  Json params = {{"catid", bannerId_}, {"_lk", keys_}, {"pagesize", kBannerPageSize}};
  // A reply may come after the page is gone; the weak reference lets it be dropped then, without
  // the request keeping the page alive.
  std::weak_ptr<MediaVideotapeView> weak = sharedAs<MediaVideotapeView>();
  MobService::sharedInstance().requestWithInfo(
      params, kBannerAction, "POST",
      [weak](const ResponseModel& reply) {
        auto self = weak.lock();
        if (!self) return;
        self->showBanner(reply);
        // Runs even when the banner reply held no usable list. The HUD and the refresh header stay
        // on until the category request has ended.
        self->loadCategory(self->catId_);
      },
      [weak](const std::string&) {
        auto self = weak.lock();
        if (!self) return;
        // Without a banner reply the categories wait for the next pull.
        self->endLoading();
      });
}

void MediaVideotapeView::showBanner(const ResponseModel& reply) {
  const Json& data = reply.data();
  // A reply without a list leaves the earlier banner and its slides in place.
  if (!data.is_object() || !data.contains("lists") || !data["lists"].is_array()) return;
  slides_ = modelsFromArray<ContentModel>(data["lists"]);
  if (!slideCollectionView) return;
  // The newest banner replaces the earlier one, whose turning timer stops with it.
  if (slideView_) slideView_->removeFromSuperview();
  const double width = ui::Screen::mainBounds().width() - 20;
  slideView_ = SlideView::initWithFrame(ui::Rect(0, 0, width, slideViewHeightConstraint), true, false, false);
  slideView_->setDelegate(this);
  slideView_->setBackgroundColor(ui::Color::white());
  std::vector<std::shared_ptr<SlideItem>> items;
  // One item for each slide in the same order, because slideViewTapSelectIndex uses the tapped
  // index to look into slides_.
  for (const auto& slide : slides_) items.push_back(std::make_shared<ContentSlide>(slide));
  slideView_->setItems(items);
  slideCollectionView->addSubview(slideView_);
  if (addRecommendBtn) {
    addRecommendBtn->setHidden(false);
    addRecommendBtn->setEnabled(true);
  }
  // The more button now takes up space, so the blocks have to move down.
  layoutPage();
}

void MediaVideotapeView::loadCategory(const std::string& catId) {
  std::weak_ptr<MediaVideotapeView> weak = sharedAs<MediaVideotapeView>();
  // The categories are read into models while the reply is read: a catalogue of thousands of
  // series never holds its whole tree as well.
  NetService::ListReading categories{{"children", size_t{0}, "children"}, modelTaker<ChannelModel>()};
  MobService::sharedInstance().listRequestWithInfo(
      Json{{"catid", catId}}, kCategoryAction, "POST", std::move(categories),
      [weak](const ResponseModel& reply) {
        if (auto self = weak.lock()) self->showCategories(reply);
      },
      [weak](const std::string&) {
        if (auto self = weak.lock()) self->endLoading();
      });
}

void MediaVideotapeView::showCategories(const ResponseModel& reply) {
  // Comes before every check, so that no way out of this method leaves the HUD up, and a refusal
  // message is shown after the HUD has gone.
  endLoading();
  const Json& data = reply.data();
  // A refused reload returns before anything is cleared, and the blocks already on the page stay.
  if (reply.code() != 0) {
    AlertTool::showMessage(reply.refusalText());
    return;
  }
  channels_.clear();
  if (bottomView)
    while (!bottomView->subviews().empty()) bottomView->subviews().back()->removeFromSuperview();
  const Json* children = data.is_object() && data.contains("children") ? &data["children"] : nullptr;
  if (children && children->is_array() && !children->empty()) {
    const Json& root = (*children)[0];
    // The list itself came as the reply's models; only the root stays in the payload.
    if (root.is_object() && root.contains("children"))
      channels_ = reply.models<ChannelModel>();
    else
      foundation::log::info("MediaVideotapeView: the catalogue root holds no list of categories");
  }
  // Also called with no channels: the stack's height then drops to 0 and the page shrinks to its
  // upper part.
  addTvTable();
}

void MediaVideotapeView::addTvTable() {
  bottomViewHeightConstraint = 0;
  if (!bottomView) return;
  for (size_t i = 0; i < channels_.size(); ++i) {
    auto block = ui::Nib::loadFirst<MediaVideotapeTableView>(MediaVideotapeTableView::kInterfaceFile);
    if (!block) continue;
    block->setTag(blockTag(i));
    block->setDelegate(this);
    // Must come before load, which reloads the table: a block shows its rows by default and would
    // build its cells at once. showBlocksInSight turns them on later.
    block->setRowsShown(false);
    bottomView->addSubview(block);
    block->load(channels_[i]);
    const double height = block->getHeight();
    block->setFrame(ui::Rect(0, bottomViewHeightConstraint, bottomView->frame().width(), height));
    // The running height is also the y of the next block. Categories of 3 and 5 series give 40 + 2
    // * 74 + 5 = 193 and 40 + 3 * 74 + 5 = 267, so the second starts at 193 and the total is 460.
    bottomViewHeightConstraint += height;
  }
  layoutPage();
}

void MediaVideotapeView::onDidTouchFlodBtn(MediaVideotapeTableView& block) {
  if (!bottomView) return;
  double total = 0;
  for (size_t i = 0; i < channels_.size(); ++i) {
    auto* view = dynamic_cast<MediaVideotapeTableView*>(bottomView->viewWithTag(blockTag(i)));
    // A category whose block could not be built has no view under its tag and adds no height.
    if (!view) continue;
    // Each block sits at the bottom of the one before it, as tall as its rows.
    const double height = view == &block ? block.getHeight() : view->frame().height();
    view->setFrame(ui::Rect(0, total, bottomView->frame().width(), height));
    total += height;
  }
  bottomViewHeightConstraint = total;
  layoutPage();
}

void MediaVideotapeView::layoutPage() {
  if (!scrollView || !slideCollectionView || !addRecommendBtn || !bottomView) return;
  const double width = ui::Screen::mainBounds().width();
  slideCollectionView->setFrame(ui::Rect(kMargin, kMargin, width - 20, slideViewHeightConstraint));
  double y = slideCollectionView->frame().maxY() + kMargin;
  addRecommendBtn->setFrame(ui::Rect(kMargin, y, width - 20, kMoreButtonHeight));
  // The blocks move up into the button's place while it is hidden. With a banner 126.5625 tall
  // they start at 146.5625 without the button and at 186.5625 with it.
  if (!addRecommendBtn->isHidden()) y = addRecommendBtn->frame().maxY() + kMargin;
  bottomView->setFrame(ui::Rect(0, y, width, bottomViewHeightConstraint));
  scrollView->setContentSize({width, bottomView->frame().maxY()});
  // Has to come last, as it compares the block frames with the holder position set above.
  showBlocksInSight();
}

void MediaVideotapeView::observedScrollViewDidScroll(ui::ScrollView&) { showBlocksInSight(); }

void MediaVideotapeView::showBlocksInSight() {
  if (!scrollView || !bottomView) return;
  // What is on screen and a screen's height either side, so a row is ready before it shows.
  const double height = std::max(scrollView->frame().height(), ui::Screen::mainBounds().height());
  // Taking off the holder's y turns the scroll offset into the holder's coordinates, in which the
  // block frames are given. With an offset of 1000, a holder at 187 and a height of 568, the range
  // runs from 245 to 1949.
  const double top = scrollView->contentOffset().y - bottomView->frame().y() - height;
  const double bottom = top + 3 * height;
  for (const auto& view : bottomView->subviews()) {
    auto* block = dynamic_cast<MediaVideotapeTableView*>(view.get());
    // Rows once shown stay for the life of the block; scrolling away does not take them back.
    if (!block || block->rowsShown()) continue;
    const ui::Rect f = block->frame();
    // Any overlap with the range counts, so a block taller than the screen is caught even when
    // both its ends lie outside.
    if (f.maxY() >= top && f.y() <= bottom) block->setRowsShown(true);
  }
}

// Both failure callbacks and showCategories end here, which closes the HUD and the pull-down
// header together.
void MediaVideotapeView::endLoading() {
  AlertTool::dismissHUD();
  if (scrollView) headerEndRefreshing(*scrollView);
}

void MediaVideotapeView::touchAddRecommend() {
  auto topic = screenFromInterfaceFile<SpecialMiniController>();
  auto* host = ViewTool::viewController(this);
  auto* nav = host ? host->navigationController() : nullptr;
  if (!topic || !nav) return;
  topic->setCatId(vodMoreCatid_);
  nav->pushViewController(topic, true);
}

void MediaVideotapeView::slideViewTapSelectIndex(SlideView&, int64_t index) {
  // The index is tested for a negative value before the cast, which would turn it into a huge
  // unsigned number.
  if (index < 0 || static_cast<size_t>(index) >= slides_.size()) return;
  const auto& item = slides_[static_cast<size_t>(index)];
  auto* host = ViewTool::viewController(this);
  // Without a host controller the dispatcher gets a null navigation controller; the click is
  // reported either way.
  JumpDispatcher::shared().direct(item, host ? host->navigationController() : nullptr);
  const std::string path = item->full_path.value_or("");
  StatisticsService::sharedInstance().actionSlideClick("MediaVideotapeView", path, intoTime_, path,
                                                       std::to_string(index), "");
}

TVAPP_INTERFACE_REGISTRATIONS(MediaVideotapeView) {
  ui::Nib::registerBuilder(MediaVideotapeView::kInterfaceFile, buildVideotapeView);
}
