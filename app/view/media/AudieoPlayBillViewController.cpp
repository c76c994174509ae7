/*
 * Feeds a tab pager from the station record in liveModel_, with a tab for each schedule day, and
 * opens the radio page for a tapped programme. viewDidLoad chooses the starting day and reloads;
 * the pager then asks for the tab count, tab views, sizes and day lists through the callbacks.
 * selectCounts_ links the two halves: it holds the starting tab, follows tab changes and goes to
 * the radio page with a replay. The record has to be set before the view loads, because nothing
 * here reloads when it changes.
 */
#include "view/media/AudieoPlayBillViewController.h"

#include "lib/DataCenter/class/netService/NetService.h"
#include "lib/DataCenter/models/media/LiveModel.h"
#include "view/common/ScreenFactory.h"
#include "view/media/AudieoPlayBillListViewController.h"
#include "view/media/MediaFMLiveController.h"
#include "view/media/ProgrammeClock.h"

#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"

AudieoPlayBillViewController::AudieoPlayBillViewController() = default;

AudieoPlayBillViewController::~AudieoPlayBillViewController() = default;

void AudieoPlayBillViewController::viewDidLoad() {
  ViewPagerController::viewDidLoad();
  setTitle(kTitle);
  setpage();
}

void AudieoPlayBillViewController::setpage() {
  useHouseTabs(this, this);
  // Has to be set before the reload, since viewPagerValueForOption answers StartFromIndexTab from
  // it.
  selectCounts_ = todaysTab();
  reloadData();
}

int64_t AudieoPlayBillViewController::todaysTab() const {
  const int64_t days = liveModel_ ? liveModel_->programeDayCount() : 0;
  if (days <= 0) return 0;
  // Today is the day one of whose programmes starts on today's station date; the station sends
  // today last, so a today without programmes is the last day.
  const int64_t today = stationDay(NetService::getNowDate());
  // The search runs from the last day back, so if two days hold a programme that starts today, the
  // later tab wins. With 7 days and a match only in day 5, it passes 6 and returns 5; without a
  // match the result is 6.
  for (int64_t d = days - 1; d >= 0; --d)
    for (const auto& programme : liveModel_->programeContent(d))
      if (programme.is_object() && stationDay(LiveModel::programmeStart(programme)) == today) return d;
  return days - 1;
}

uint64_t AudieoPlayBillViewController::numberOfTabsForViewPager(ViewPagerController&) {
  return liveModel_ ? static_cast<uint64_t>(liveModel_->programeDayCount()) : 0;
}

std::shared_ptr<ui::View> AudieoPlayBillViewController::viewPagerViewForTabAtIndex(ViewPagerController& pager,
                                                                                   uint64_t index) {
  const double width = viewPagerValueForOption(pager, ViewPagerDelegate::TabWidth, 0);
  // The day may be null, with no record or no such day; the tab then gets two empty lines.
  const Json* day = liveModel_ ? liveModel_->programeDay(static_cast<int64_t>(index)) : nullptr;
  // A null or missing value shows as empty text.
  auto text = [day](const char* key) { return day ? LiveModel::programmeText(*day, key) : std::string(); };
  return twoLineTab(width, kTabHeight, {0, 22, 15, text("week")}, {24, 20, 12, text("playdate")});
}

ui::ViewControllerRef AudieoPlayBillViewController::viewPagerContentViewControllerForTabAtIndex(ViewPagerController&,
                                                                                                uint64_t index) {
  auto list = std::make_shared<AudieoPlayBillListViewController>();
  if (liveModel_) list->setListArr(liveModel_->programeContent(static_cast<int64_t>(index)));
  list->setLiveModel(liveModel_);
  // The list keeps this pager weakly, so the two do not keep each other alive. The pager must
  // itself be owned by a shared_ptr for shared_from_this to work.
  list->setDelegate(std::dynamic_pointer_cast<AudieoPlayBillListDelegate>(shared_from_this()));
  return list;
}

double AudieoPlayBillViewController::viewPagerValueForOption(ViewPagerController&, int64_t option, double value) {
  if (option == ViewPagerDelegate::TabHeight) return kTabHeight;
  if (option == ViewPagerDelegate::StartFromIndexTab) return static_cast<double>(selectCounts_);
  if (option == ViewPagerDelegate::TabWidth) {
    const int64_t days = liveModel_ ? liveModel_->programeDayCount() : 0;
    // Without days there is no tab to size.
    return evenTabWidth(days > 0 ? static_cast<size_t>(days) : 0, value);
  }
  return value;
}

void AudieoPlayBillViewController::viewPagerDidChangeTabToIndex(ViewPagerController&, uint64_t index) {
  selectCounts_ = static_cast<int64_t>(index);
}

// Besides the programme, the page gets its place in the schedule, both counted from zero: the
// fifth row of the third tab arrives as selectCount 2 and selectBigCount 4. Without a navigation
// controller or a page the tap is dropped.
void AudieoPlayBillViewController::onDidTouchFMPlayLive(const Json& programme, int64_t row) {
  auto* nav = navigationController();
  auto page = screenFromInterfaceFile<MediaFMLiveController>();
  if (!nav || !page) return;
  page->setLiveModel(liveModel_);
  page->setIsLive(true);
  page->setContentDic(programme);
  page->setSelectCount(static_cast<int32_t>(selectCounts_));
  page->setSelectBigCount(static_cast<int32_t>(row));
  nav->pushViewController(page, true);
}

// Going live hands over the station alone; no programme, day or row is set on the page.
void AudieoPlayBillViewController::onDidTouchFMPlayLiving() {
  auto* nav = navigationController();
  auto page = screenFromInterfaceFile<MediaFMLiveController>();
  if (!nav || !page) return;
  page->setLiveModel(liveModel_);
  nav->pushViewController(page, true);
}
