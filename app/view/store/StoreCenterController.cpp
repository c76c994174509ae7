/*
 * Builds the store centre page, a sliding banner over a two-tab pager of item lists, and shifts
 * the whole page up or down as a list scrolls. viewDidLoad puts the banner into the holder made by
 * the registered builder, makes the page the pager's data source and delegate, then calls
 * loadData, which asks for the banner and reloads the pager at once. The reply ends in showBanner
 * or showBannerFailure. A tapped list item opens an item page, and a tapped slide is looked up in
 * the category kept from the banner reply.
 */
#include "view/store/StoreCenterController.h"

#include "lib/DataCenter/CategoryModel.h"
#include "lib/DataCenter/ResponseModel.h"
#include "lib/DataCenter/class/netService/MobService.h"
#include "view/common/ScreenFactory.h"
#include "view/common/ScreenRegistration.h"
#include "view/common/SlideView.h"
#include "view/store/StoreBanner.h"
#include "view/store/StoreDetailController.h"
#include "view/store/StoreDisplay.h"
#include "view/store/StoreListController.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/Logger.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Nib.h"
#include "platform/ui/Screen.h"

#include <cstdio>

namespace {

// The interface file: the page with the banner holder across its top.
ui::Nib::Objects buildStoreCenter(ui::Responder* owner) {
  const ui::Rect screen = ui::Screen::mainBounds();
  auto root = std::make_shared<ui::View>(screen);
  root->setBackgroundColor(ui::Color::white());
  // Half the screen's width, the height viewDidLoad also gives the slide view and the pager's top:
  // 160 each on a 320 wide screen. Change the three together.
  auto holder = std::make_shared<ui::View>(ui::Rect(0, 0, screen.width(), screen.width() / 2));
  holder->setAutoresizingMask(ui::AutoresizingFlexibleWidth);
  root->addSubview(holder);
  if (auto* centre = dynamic_cast<StoreCenterController*>(owner)) centre->sildeCollectionView = holder;
  return {root};
}

// Six decimals, the dashes, then the label: 160 with "contentOffsety" gives
// "160.000000-----contentOffsety".
std::string storeCentreFigure(double value, const char* what) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%f", value);
  return std::string(buffer) + "-----" + what;
}

}  // namespace

StoreCenterController::~StoreCenterController() = default;

void StoreCenterController::viewDidLoad() {
  ViewPagerController::viewDidLoad();
  const ui::Rect screen = ui::Screen::mainBounds();
  const double w = screen.width();
  intoTime_ = static_cast<int64_t>(foundation::now());
  setTitle("微商");
  showLoadingView("", ui::Rect(0, 0, w, screen.height() - kTopBarHeight));
  slideView_ = SlideView::initBottomScotchWithFrame(ui::Rect(0, 0, w, w / 2));
  slideView_->setBackgroundColor(ui::Color::white());
  slideView_->setDelegate(this);
  if (sildeCollectionView) sildeCollectionView->addSubview(slideView_);

  // Both roles are set before loadData below, whose reloadData call relies on this page to answer
  // for the tabs.
  setDataSource(this);
  setDelegate(this);
  setUnSelectTextColor(ui::Color::black());
  setSelectTextColor(ui::Color::rgb255(234, 25, 22));
  setUnSelectBgColor(ui::Color::white());
  setSelectBgColor(ui::Color::white());
  setTopHeight(w / 2);
  setEdgesForExtendedLayout(ui::RectEdgeNone);
  loadData();
}

// Done at each appearance rather than once in viewDidLoad, because viewWillDisappear calls
// resetNag whenever the page goes, also when an item page is pushed over it.
void StoreCenterController::viewWillAppear(bool animated) {
  ViewPagerController::viewWillAppear(animated);
  setNagWhite();
}

void StoreCenterController::viewWillDisappear(bool animated) {
  ViewPagerController::viewWillDisappear(animated);
  resetNag();
}

void StoreCenterController::loadData() {
  // The callbacks hold the page weakly, so a reply that comes after the page is gone is dropped
  // and the request does not keep the page alive.
  std::weak_ptr<StoreCenterController> weak = sharedAs<StoreCenterController>();
  MobService::sharedInstance().requestWithInfo(
      store_banner::parameters(), store_banner::kAction, "POST",
      [weak](const ResponseModel& reply) {
        if (auto self = weak.lock()) self->showBanner(reply);
      },
      [weak](const std::string& sentence) {
        if (auto self = weak.lock()) self->showBannerFailure(sentence);
      });
  // The lists do not wait for the banner.
  reloadData();
}

void StoreCenterController::showBanner(const ResponseModel& reply) {
  if (reply.code() != 0) store_display::showRefusal(reply);
  auto category = reply.code() == 0 ? store_banner::categoryFromReply(reply) : nullptr;
  // The cover stays over the page until the banner is in: a reply the page cannot use turns it
  // into the failure it is, with its retry, never a spinner left turning.
  if (!category) return showBannerFailure(reply.refusalText());
  // Kept before the slides are shown, because a tapped index is later looked up in this same
  // category.
  categoryModel_ = category;
  if (slideView_) slideView_->setItems(store_banner::slides(*category));
  dismissLoadingView();
}

void StoreCenterController::showBannerFailure(const std::string& sentence) {
  const ui::Rect screen = ui::Screen::mainBounds();
  showLoadFailure(sentence, ui::Rect(0, 0, screen.width(), screen.height() - kTopBarHeight));
}

std::shared_ptr<ui::View> StoreCenterController::viewPagerViewForTabAtIndex(ViewPagerController&, uint64_t index) {
  auto label = std::make_shared<ui::Label>();
  label->setBackgroundColor(ui::Color::clear());
  label->setFont(ui::Font::systemFont(16));
  label->setTextAlignment(ui::TextAlignment::Center);
  label->setText(index == 0 ? "积分奖品" : "Zolla乐奖");
  label->sizeToFit();
  return label;
}

ui::ViewControllerRef StoreCenterController::viewPagerContentViewControllerForTabAtIndex(ViewPagerController&,
                                                                                         uint64_t index) {
  auto list = screenFromInterfaceFile<StoreListController>();
  if (!list) return nullptr;
  list->setDelegate(this);
  list->setStoreType(index == 0 ? 0 : 1);
  list->setIsCanExchange(index == 0);
  return list;
}

double StoreCenterController::viewPagerValueForOption(ViewPagerController&, int64_t option, double value) {
  // The two tabs share the width, 160 each on a 320 wide screen; other options keep the value
  // handed in.
  if (option == ViewPagerDelegate::TabWidth) return ui::Screen::mainBounds().width() / 2;
  return value;
}

// The exchange flag is not read here: the item page decides from its own reply whether the item
// can be ordered.
void StoreCenterController::onDidTouchCellItem(const std::string& faId, bool) {
  auto detail = screenFromInterfaceFile<StoreDetailController>();
  auto* nav = navigationController();
  if (!detail || !nav) return;
  // Set before the push, since the item page sends its request from viewDidLoad with this id.
  detail->setFaId(faId);
  nav->pushViewController(detail, true);
}

void StoreCenterController::didScroll(double contentOffsetY) {
  ui::View* page = view();
  const double half = ui::Screen::mainBounds().width() / 2;
  const ui::Rect frame = page->frame();
  if (contentOffsetY > 0) {
    foundation::log::info(storeCentreFigure(half, "SCREEN_WIDTH/2.0"));
    foundation::log::info(storeCentreFigure(contentOffsetY, "contentOffsety"));
    foundation::log::info(storeCentreFigure(frame.y(), "self.view.top"));
    foundation::log::info(storeCentreFigure(frame.height(), "self.view.height"));
    // The frame's top is the only record of whether the page is raised, so repeated scroll calls
    // do not raise it twice. On a 320 wide screen the top goes from 64 to 64 - 160 = -96, and the
    // height grows by 160 to keep the bottom edge in place.
    if (frame.y() < kTopBarHeight) return;
    ui::View::animate(kRaiseDuration, [page, frame, half] {
      page->setFrame(ui::Rect(frame.x(), kTopBarHeight - half, frame.width(), frame.height() + half));
    });
  } else if (contentOffsetY < 0) {
    // The reverse step, taken only from the raised position; without this check each pull would
    // cut another half width off the height. An offset of exactly 0 moves nothing.
    if (frame.y() >= kTopBarHeight) return;
    ui::View::animate(kRaiseDuration, [page, frame, half] {
      page->setFrame(ui::Rect(frame.x(), kTopBarHeight, frame.width(), frame.height() - half));
    });
  }
}

void StoreCenterController::slideViewTapSelectIndex(SlideView&, int64_t index) {
  store_banner::openSlide(categoryModel_, index, this, "StoreCenterController", intoTime_);
}

TVAPP_INTERFACE_REGISTRATIONS(StoreCenterController) {
  ui::Nib::registerBuilder(StoreCenterController::kInterfaceFile, buildStoreCenter);
  registerScreen<StoreCenterController>();
}
