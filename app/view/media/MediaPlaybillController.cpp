/*
 * Loads a channel's schedule and presents it as pager tabs, one for each day, with a programme
 * list under each. The reply fills the day list, and the pager callbacks read their tabs, pages
 * and starting position from it. The selected day is tracked beside it, since a replay is handed
 * on together with its day. Taps in a programme list come back through the list delegate and
 * either request a replay or return to live playback.
 */
#include "view/media/MediaPlaybillController.h"

#include "lib/DataCenter/class/netService/MobService.h"
#include "lib/DataCenter/class/userService/SingleUserService.h"
#include "lib/DataCenter/models/media/LiveModel.h"
#include "lib/DataCenter/models/media/ReplayModel.h"
#include "view/common/AlertTool.h"
#include "view/common/ScreenFactory.h"
#include "view/media/MediaPlaybillListController.h"
#include "view/media/MediaTVVideoController.h"

#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Nib.h"
#include "platform/ui/Screen.h"

MediaPlaybillController::MediaPlaybillController() = default;

MediaPlaybillController::~MediaPlaybillController() = default;

void MediaPlaybillController::viewDidLoad() {
  ViewPagerController::viewDidLoad();
  setTitle(kTitle);
  // showPlaybill() appends to this list, so it has to start empty or days would appear twice.
  playbills_.clear();
  useHouseTabs(this, this);
  setTopHeight(0);
  fetchPlaybill();
}

void MediaPlaybillController::fetchPlaybill() {
  // Without a channel or an id the request still goes out, with an empty playbillid.
  playbillid_ = liveModel_ ? liveModel_->playbillid.value_or("") : "";
  showHUD(std::string());
  // Held weakly, so a reply that arrives after the page is gone is ignored.
  std::weak_ptr<MediaPlaybillController> weak = sharedAs<MediaPlaybillController>();
  MobService::sharedInstance().requestWithInfo(
      {{"playbillid", playbillid_}}, kPlaybillAction, "POST",
      [weak](const ResponseModel& response) {
        if (auto self = weak.lock()) self->showPlaybill(response);
      },
      [weak](const std::string& error) {
        auto self = weak.lock();
        if (!self) return;
        self->dismissHUD();
        AlertTool::showMessage(error);
      });
}

void MediaPlaybillController::showPlaybill(const ResponseModel& response) {
  dismissHUD();
  const Json& data = response.data();
  if (response.code() != 0 || !data.is_object() || !data.contains("lists") || !data["lists"].is_array()) {
    // For codes that isPushedOff() recognises, no message is shown from here.
    if (!SingleUserService::isPushedOff(response.code())) AlertTool::showMessage(response.refusalText());
    return;
  }
  // Entries that are not objects are skipped, so tab indexes count the kept days, not positions in
  // the reply.
  for (const auto& day : data["lists"])
    if (day.is_object()) playbills_.push_back(BaseModel::make<PlaybillModel>(day));
  if (!playbills_.empty()) {
    // The last day matches the tab the pager is told to start from; with seven days both are index
    // 6. It is set here so that a day is known before the reader changes tabs.
    playbillModel_ = playbills_.back();
    reloadData();
  }
}

uint64_t MediaPlaybillController::numberOfTabsForViewPager(ViewPagerController&) { return playbills_.size(); }

std::shared_ptr<ui::View> MediaPlaybillController::viewPagerViewForTabAtIndex(ViewPagerController& pager,
                                                                              uint64_t index) {
  // Seven days share the screen's width (53.6 pt each on a 375-pt screen), narrower than a day's
  // date and weekday on one line ("12-08周二" is about 62 pt): the date, in its 15-pt font, stands
  // over the weekday in its 12-pt font, as the radio schedule sets its days.
  const double width = viewPagerValueForOption(pager, ViewPagerDelegate::TabWidth, 0);
  const double date = ui::Font::systemFont(15).lineHeight(), weekday = ui::Font::systemFont(12).lineHeight();
  const PlaybillModel* day = index < playbills_.size() ? playbills_[index].get() : nullptr;
  // The weekday line begins at y `date`, right where the date line ends, so the tab's height is
  // the sum of the two line heights.
  return twoLineTab(width, date + weekday, {0, date, 15, day ? day->playdate2.value_or("") : std::string()},
                    {date, weekday, 12, day ? day->week.value_or("") : std::string()});
}

ui::ViewControllerRef MediaPlaybillController::viewPagerContentViewControllerForTabAtIndex(ViewPagerController&,
                                                                                           uint64_t index) {
  auto list = std::make_shared<MediaPlaybillListController>();
  if (index < playbills_.size()) list->setPlaybill(playbills_[index]);
  // Taps in the day's list reach onDidTouchPlaybill() and onDidTouchPlayLive() through this.
  // shared_from_this() requires the controller to be owned by a shared_ptr.
  list->setDelegate(std::dynamic_pointer_cast<MediaPlaybillListDelegate>(shared_from_this()));
  return list;
}

double MediaPlaybillController::viewPagerValueForOption(ViewPagerController&, int64_t option, double value) {
  // The empty case is handled apart because size() is unsigned: 0 - 1 would wrap to a huge index.
  if (option == ViewPagerDelegate::StartFromIndexTab) return playbills_.empty() ? 0 : double(playbills_.size() - 1);
  if (option == ViewPagerDelegate::TabWidth) return evenTabWidth(playbills_.size(), value);
  // Options not handled above keep the value the pager passed in.
  return value;
}

void MediaPlaybillController::viewPagerDidChangeTabToIndex(ViewPagerController&, uint64_t index) {
  // Keeps the selected day in step with the pager; the replay takes its playbillModel from here.
  if (index < playbills_.size()) playbillModel_ = playbills_[index];
}

void MediaPlaybillController::onDidTouchPlaybill(const std::shared_ptr<BillcontentModel>& programme) {
  // Both are needed: the channel supplies the request's ids, the programme the time span to
  // replay.
  if (!programme || !liveModel_) return;
  AlertTool::showHUD(std::string());
  std::weak_ptr<MediaPlaybillController> weak = std::static_pointer_cast<MediaPlaybillController>(shared_from_this());
  MobService::sharedInstance().modelRequestWithInfo(
      {{"_ck", "*"}, {"catid", liveModel_->catid.value_or("")}, {"id", liveModel_->id.value_or("")}}, kShowAction,
      "POST", modelClass<ReplayModel>(),
      [weak, programme](const ResponseModel& response) {
        // The HUD belongs to no page, so it is closed before the check that the page still exists;
        // otherwise it would stay up after the reader has left.
        AlertTool::dismissHUD();
        auto page = weak.lock();
        if (!page) return;
        if (response.code() != 0) {
          AlertTool::showMessage(response.refusalText());
          return;
        }
        auto replay = response.model<ReplayModel>();
        auto* nav = page->navigationController();
        if (!replay || !nav) return;
        // The request names only the channel, so the span comes from the tapped programme, which
        // the callback has kept alive.
        replay->start_time = programme->start_time;
        replay->end_time = programme->end_time;
        auto tv = screenFromInterfaceFile<MediaTVVideoController>();
        if (!tv) return;
        tv->setReplayModel(replay);
        replay->playbillModel = page->playbillModel_;
        replay->billcontentModel = programme;
        nav->pushViewController(tv, true);
      },
      [](const std::string&) { AlertTool::dismissHUD(); });
}

void MediaPlaybillController::onDidTouchPlayLive(const std::shared_ptr<BillcontentModel>&) {
  // When the channel's page opened this schedule, going back reveals it instead of stacking a
  // second live page on top.
  if (isLiveToBill_) {
    backBtnPre(nullptr);
    return;
  }
  auto* nav = navigationController();
  auto tv = screenFromInterfaceFile<MediaTVVideoController>();
  if (!nav || !tv) return;
  tv->setLiveModel(liveModel_);
  tv->setIsLiveJump(true);
  nav->pushViewController(tv, true);
}
