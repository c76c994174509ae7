#include "view/store/StroeViewController.h"

#include "lib/DataCenter/CategoryModel.h"
#include "lib/DataCenter/ResponseModel.h"
#include "lib/DataCenter/class/netService/FunService.h"
#include "lib/DataCenter/class/netService/MobService.h"
#include "lib/DataCenter/class/userService/UserService.h"
#include "lib/DataCenter/models/store/MymoneyModel.h"
#include "lib/DataCenter/models/store/StoreModel.h"
#include "service/StatisticsService.h"
#include "view/common/OpenableScreens.h"
#include "view/common/ScreenFactory.h"
#include "view/common/ScreenRegistration.h"
#include "view/common/ScrollViewRefresh.h"
#include "view/common/SlideView.h"
#include "view/store/PrizeCenerController.h"
#include "view/store/StoreBanner.h"
#include "view/store/StoreDetailController.h"
#include "view/store/StoreDisplay.h"
#include "view/store/StoreListCell.h"
#include "view/store/StoreListController.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/Text.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Nib.h"
#include "platform/ui/Screen.h"

namespace {

constexpr double kStorePageBarHeight = 44;
constexpr double kNoSectionHeader = 0.000001;

// The interface file: a bar with the total credited currency and the my-prizes button across the
// top, and the table under it.
ui::Nib::Objects buildStorePage(ui::Responder* owner) {
  const ui::Rect screen = ui::Screen::mainBounds();
  const double w = screen.width();
  auto root = std::make_shared<ui::View>(screen);
  root->setBackgroundColor(ui::Color::white());
  auto bar = std::make_shared<ui::View>(ui::Rect(0, 0, w, kStorePageBarHeight));
  bar->setBackgroundColor(ui::Color::rgb255(248, 248, 248));
  // The caption is as wide as its text at 14 points; the total follows it.
  auto caption = std::make_shared<ui::Label>(ui::Rect(15, 0, 130, kStorePageBarHeight));
  caption->setText("累计获得小Pemmo：");
  caption->setFont(ui::Font::systemFont(14));
  caption->setTextColor(ui::Color::rgb255(102, 102, 102));
  auto number = std::make_shared<ui::Label>(ui::Rect(145, 0, w - 255, kStorePageBarHeight));
  number->setFont(ui::Font::boldSystemFont(15));
  number->setTextColor(ui::Color::rgb255(226, 18, 0));
  auto prizes = std::make_shared<ui::Button>(ui::Rect(w - 100, 7, 88, kStorePageBarHeight - 14));
  prizes->setTitle("我的奖品", ui::ControlStateNormal);
  prizes->setTitleColor(ui::Color::rgb255(234, 25, 22), ui::ControlStateNormal);
  prizes->titleLabel().setFont(ui::Font::systemFont(14));
  prizes->layer().cornerRadius = 4;
  prizes->layer().borderWidth = 1;
  prizes->layer().borderColor = ui::Color::rgb255(234, 25, 22);
  bar->addSubview(caption);
  bar->addSubview(number);
  bar->addSubview(prizes);
  auto table =
      std::make_shared<ui::TableView>(ui::Rect(0, kStorePageBarHeight, w, screen.height() - kStorePageBarHeight));
  table->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
  root->addSubview(table);
  root->addSubview(bar);
  if (auto* page = dynamic_cast<StroeViewController*>(owner)) {
    page->tabelView = table;
    page->captionLabel = caption;
    page->numberLabel = number;
    page->myPrizeBtn = prizes;
    table->setDataSource(page);
    table->setTableDelegate(page);
    prizes->addTarget(page, &StroeViewController::btnMyPrize, ui::ControlEventTouchUpInside);
  }
  return {root};
}

}  // namespace

StroeViewController::~StroeViewController() = default;

void StroeViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  const double w = ui::Screen::mainBounds().width();
  intoTime_ = static_cast<int64_t>(foundation::now());
  setTitle("微商");
  slideView_ = SlideView::initBottomScotchWithFrame(ui::Rect(0, 0, w, w / 2));
  slideView_->setBackgroundColor(ui::Color::white());
  slideView_->setDelegate(this);
  pages_.setParameters(StoreListController::listParameters(0));
  pages_.setTable(tabelView);
  // A list that could not be had says so under the banner; trying again asks for both. While the
  // banner's own failure is on show, the list's answer neither replaces nor ends it.
  std::weak_ptr<StroeViewController> weak = sharedAs<StroeViewController>();
  pages_.setFailureState(
      [weak](const std::string& sentence) {
        auto self = weak.lock();
        if (!self || !self->tabelView || self->bannerFailed_) return;
        const ui::Rect table = self->tabelView->frame();
        const double banner = self->slideView_ ? self->slideView_->frame().height() : 0;
        self->showLoadFailure(sentence,
                              ui::Rect(table.x(), table.y() + banner, table.width(), table.height() - banner));
      },
      [weak] {
        if (auto self = weak.lock(); self && !self->bannerFailed_) self->dismissLoadingView();
      });
  // Read once: the page does not follow the balance while it stays open.
  if (auto account = MymoneyModel::current(UserService::sharedInstance()); account && numberLabel)
    numberLabel->setText(foundation::countText(account->fum_gold_total.value_or("")));
  // Signed out (or without a currency account) there is no total to caption: the bar shows only
  // the prizes button rather than a caption with nothing after it.
  if (captionLabel) captionLabel->setHidden(!numberLabel || numberLabel->text().empty());
  if (tabelView) {
    tabelView->setTableHeaderView(slideView_);
    tabelView->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    tabelView->registerNib(StoreListCell::kInterfaceFile, kCellIdentifier);
  }
  loadData();
  if (tabelView) {
    addHeaderWithTarget(*tabelView, this, &StroeViewController::loadListsData);
    addFooterWithTarget(*tabelView, this, &StroeViewController::loadMore);
  }
}

void StroeViewController::loadData() {
  std::weak_ptr<StroeViewController> weak = sharedAs<StroeViewController>();
  MobService::sharedInstance().requestWithInfo(
      store_banner::parameters(), store_banner::kAction, "POST",
      [weak](const ResponseModel& reply) {
        auto self = weak.lock();
        if (!self) return;
        if (auto category = store_banner::categoryFromReply(reply))
          self->showBanner(category);
        else
          self->showBannerFailure(reply.refusalText());
      },
      [weak](const std::string& sentence) {
        if (auto self = weak.lock()) self->showBannerFailure(sentence);
      });
}

void StroeViewController::showBanner(const std::shared_ptr<CategoryModel>& category) {
  categoryModel_ = category;
  if (slideView_) slideView_->setItems(store_banner::slides(*category));
  if (bannerFailed_ && tabelView) tabelView->setTableHeaderView(slideView_);
  bannerFailed_ = false;
  loadListsData();
}

// A banner that could not be had is said over the whole page, with its retry, as every page says
// its failed load; its box leaves the table, so nothing empty stands where it would have been.
// The list is asked for all the same, so the retry finds it ready to follow.
void StroeViewController::showBannerFailure(const std::string& sentence) {
  bannerFailed_ = true;
  if (tabelView) {
    tabelView->setTableHeaderView(nullptr);
    showLoadFailure(sentence, tabelView->frame());
  }
  loadListsData();
}

void StroeViewController::loadListsData() { pages_.loadFirst(); }

void StroeViewController::loadMore() { pages_.loadMore(); }

int64_t StroeViewController::tableViewNumberOfRowsInSection(ui::TableView&, int64_t) { return pages_.rowCount(); }

ui::TableViewCellRef StroeViewController::tableViewCellForRowAtIndexPath(ui::TableView& table,
                                                                         const ui::IndexPath& path) {
  return pages_.cellForRow(table, path, kCellIdentifier);
}

double StroeViewController::tableViewHeightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) {
  return StoreListCell::kRowHeight;
}

double StroeViewController::tableViewHeightForHeaderInSection(ui::TableView&, int64_t) { return kNoSectionHeader; }

void StroeViewController::tableViewDidSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) {
  table.deselectRow(path, true);
  const auto item = pages_.item(path);
  if (!item) return;
  if (auto detail = screenFromInterfaceFile<StoreDetailController>(); detail && navigationController()) {
    detail->setFaId(item->fa_id.value_or(""));
    navigationController()->pushViewController(detail, true);
  }
  const std::string page = "微商_" + item->fa_title_short.value_or("");
  StatisticsService::sharedInstance().actionNavClick("StroeViewController", page,
                                                     static_cast<int64_t>(foundation::now()), page);
}

void StroeViewController::slideViewTapSelectIndex(SlideView&, int64_t index) {
  store_banner::openSlide(categoryModel_, index, this, "StroeViewController", intoTime_);
}

void StroeViewController::btnMyPrize() {
  if (auto* nav = navigationController()) nav->pushViewController(std::make_shared<PrizeCenerController>(), true);
}

TVAPP_INTERFACE_REGISTRATIONS(StroeViewController) {
  ui::Nib::registerBuilder(StroeViewController::kInterfaceFile, buildStorePage);
  // The life page's store entry opens the page; until that page exists the shell's `open` does.
  registerScreen<StroeViewController>();
  OpenableScreens::addWithoutInputs<StroeViewController>(StroeViewController::kInterfaceFile, "StroeViewController");
}
