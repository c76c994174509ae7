/*
 * Runs one paged list of prizes: it requests pages, fills the table and answers what its rows and
 * the notice page report. loadData and loadMore hand over to paged_, which works with the
 * callbacks from pagingSetup and with datas_, the vector the table methods read. prizeType_ picks
 * the request action, the row class and the reminder; it has to be set before the view loads,
 * because viewDidLoad fixes the action once. A renewed code reaches its row through a reload of
 * page 1, and a claim is passed on to the delegate.
 */
#include "view/store/PrizeListController.h"

#include "lib/DataCenter/NotificationNames.h"
#include "lib/DataCenter/ResponseModel.h"
#include "lib/DataCenter/class/netService/FunService.h"
#include "lib/DataCenter/class/userService/SingleUserService.h"
#include "lib/DataCenter/models/store/PrizeModel.h"
#include "service/StatisticsService.h"
#include "view/common/AlertTool.h"
#include "view/common/NoticeView.h"
#include "view/common/PageTableInterface.h"
#include "view/common/ScreenRegistration.h"
#include "view/common/ScrollViewRefresh.h"
#include "view/store/PrizeCheckCell.h"
#include "view/store/PrizeListCell.h"
#include "view/store/PrizeRow.h"
#include "view/store/PrizeWarningView.h"
#include "view/store/StoreDisplay.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Nib.h"
#include "platform/ui/Screen.h"

namespace {

constexpr double kEmptyPictureWidth = 137.5;
constexpr double kEmptyPictureHeight = 19.5;
constexpr double kEmptyPictureTop = 60;

}  // namespace

PrizeListController::~PrizeListController() {
  // The token is empty if the view never loaded, since viewDidLoad is what registers the observer.
  if (receiveObserver_) foundation::NotificationCenter::defaultCenter().removeObserver(receiveObserver_);
}

const char* PrizeListController::actionForType(int32_t prizeType) {
  return prizeType == 1 ? kExchangeRecordAction : kItemGetRecordAction;
}

void PrizeListController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  noticeView_ = NoticeView::loadFromNib();
  datas_.clear();
  // The parameters and the action have to be in place before loadData below sends the first
  // request.
  param_ = {{"pagesize", kPageSize}, {"channel", 1}, {"dosubmit", 1}};
  action_ = actionForType(prizeType_);
  if (tableView) {
    tableView->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    tableView->registerNib(PrizeListCell::kInterfaceFile, PrizeListCell::kIdentifier);
    tableView->registerNib(PrizeCheckCell::kInterfaceFile, PrizeCheckCell::kIdentifier);
    addHeaderWithTarget(*tableView, this, &PrizeListController::loadData);
    addFooterWithTarget(*tableView, this, &PrizeListController::loadMore);
  }
  loadData();
  // A claim made anywhere reloads the list quietly: a progress HUD here would replace the claim
  // form's success message before the user could read it.
  std::weak_ptr<PrizeListController> weak = sharedAs<PrizeListController>();
  // The handler holds a weak reference, so the registration does not keep a closed list alive and
  // a late notification does nothing.
  receiveObserver_ = foundation::NotificationCenter::defaultCenter().addObserver(
      notifications::kPrizeReceiveNotification, [weak](const foundation::Notification&) {
        if (auto self = weak.lock()) self->paged_.refresh(false);
      });
}

void PrizeListController::viewWillAppear(bool animated) {
  BaseViewController::viewWillAppear(animated);
  if (PrizeWarningView::isRead()) return;
  auto notice = PrizeWarningView::loadFromNib();
  if (!notice) return;
  // The delegate link brings onDidHide back here, which tries again the reminder that showNotice
  // withholds until the notice page has been read.
  notice->setDelegate(this);
  notice->show(false);
}

void PrizeListController::loadData() { paged_.refresh(true); }

void PrizeListController::loadMore() { paged_.more(); }

// Runs from the initialiser of paged_, before the members declared after paged_ are constructed.
// The lambdas therefore capture this and look at the members when they are called.
PrizeListController::Paged::Setup PrizeListController::pagingSetup() {
  Paged::Setup setup;
  setup.send = Paged::plainRequest(FunService::sharedInstance(), param_, action_);
  // A reply without a list keeps the rows on show.
  setup.rows = &Paged::listOnly<PrizeModel>;
  // The outlet is still null when this setup is built, so the table is looked up at each call.
  setup.list = [this]() -> ui::ScrollView* { return tableView.get(); };
  setup.showHud = [this] { showHUD(""); };
  setup.dismissHud = [this] { dismissHUD(); };
  // A refused first page with no rows to keep is explained in the list itself. A later page, a
  // list that still has rows, or an account signed in elsewhere goes to showRefusal instead.
  setup.refused = [this](const ResponseModel& reply, const Paged::Pull& pull) {
    // The request layer has spoken for an account signed in elsewhere.
    if (!pull.more && datas_.empty() && !SingleUserService::isPushedOff(reply.code()))
      showListFailure(reply.refusalText(), pull);
    else
      store_display::showRefusal(reply);
  };
  setup.undelivered = [this](const std::string& error, const Paged::Pull& pull) { showListFailure(error, pull); };
  setup.shown = [this](const ResponseModel& reply, const Paged::Pull& pull, bool listed) {
    if (!listed) {
      showListFailure(reply.failureText(), pull);
    } else if (pull.request.page == 1) {
      dismissLoadingView();
      showNotice();
      showEmptyPicture(datas_.empty());
    }
    if (tableView) tableView->reloadData();
  };
  return setup;
}

// A first page that could not be had leaves no blank list: with no rows to keep, the list says
// why and offers to ask again (tap or pull); over rows, or for a later page, the HUD says it.
void PrizeListController::showListFailure(const std::string& sentence, const Paged::Pull& pull) {
  if (pull.more || !datas_.empty()) {
    showErrorHUD(sentence);
    return;
  }
  // An empty picture left from an earlier reply would claim there are no prizes while the sentence
  // says they could not be loaded.
  showEmptyPicture(false);
  showLoadFailure(sentence, view()->bounds());
}

// The picture is created at the first need and then kept, so showing it again just puts it back
// into the table. On a screen 375 wide its left edge is (375 - 137.5) / 2 = 118.75.
void PrizeListController::showEmptyPicture(bool empty) {
  if (!empty) {
    if (notImageView_) notImageView_->removeFromSuperview();
    return;
  }
  if (!tableView) return;
  if (!notImageView_) {
    notImageView_ =
        std::make_shared<ui::ImageView>(ui::Rect((ui::Screen::mainBounds().width() - kEmptyPictureWidth) / 2,
                                                 kEmptyPictureTop, kEmptyPictureWidth, kEmptyPictureHeight));
    notImageView_->setImage(ui::Image::named(kEmptyPicture));
  }
  // Repeated empty replies arrive here with the picture already in place, and it is not added a
  // second time.
  if (!notImageView_->superview()) tableView->addSubview(notImageView_);
}

// Called both when page 1 has arrived and when the notice page hides, because either can come
// last. A call that returns early leaves the flag unset, so the next one can still show the
// banner.
void PrizeListController::showNotice() {
  if (!PrizeWarningView::isRead() || datas_.empty() || !noticeView_) return;
  // A reference, so setting shown at the end marks the flag of this list's type.
  bool& shown = prizeType_ == 1 ? isShowReceive_ : isShowChange_;
  if (shown) return;
  noticeView_->show(prizeType_ == 1 ? kReceiveNotice : kChangeNotice, kNoticeTop, kNoticeSeconds);
  view()->addSubview(noticeView_);
  shown = true;
}

void PrizeListController::onDidHide() { showNotice(); }

// Both callbacks hold the controller weakly: a reply that comes after the list has gone is
// dropped. The HUD put up here is taken down or replaced in showRenewal, or dismissed in the error
// callback.
void PrizeListController::onDidTouchRefrshCode(const std::string& freId) {
  showHUD("");
  std::weak_ptr<PrizeListController> weak = sharedAs<PrizeListController>();
  FunService::sharedInstance().requestWithInfo(
      Json{{"fre_id", freId}}, kRenewCodeAction, "POST",
      [weak](const ResponseModel& reply) {
        if (auto self = weak.lock()) self->showRenewal(reply);
      },
      [weak](const std::string& error) {
        auto self = weak.lock();
        if (!self) return;
        self->dismissHUD();
        AlertTool::showMessage(error);
      });
}

void PrizeListController::showRenewal(const ResponseModel& reply) {
  if (reply.code() == 0) {
    // The HUD of the renewal goes first, so that dismissing it cannot take down one put up by the
    // reload. The reply's own content is not read for the code; the reloaded record supplies it.
    dismissHUD();
    loadData();
  } else if (SingleUserService::isPushedOff(reply.code())) {
    // No message is added here, since the request layer has already told the user.
    dismissHUD();
  } else {
    showErrorHUD(reply.refusalText());
  }
}

void PrizeListController::onDidTouchReceive(const std::shared_ptr<PrizeModel>& prize) {
  if (auto* d = delegate()) d->onDidTouchReceive(prize);
}

int64_t PrizeListController::tableViewNumberOfRowsInSection(ui::TableView&, int64_t) {
  return static_cast<int64_t>(datas_.size());
}

ui::TableViewCellRef PrizeListController::tableViewCellForRowAtIndexPath(ui::TableView& table,
                                                                         const ui::IndexPath& path) {
  // With 15 rows, index 14 is the last valid one; 15 gives a null prize instead of a read past the
  // end.
  const bool inRange = path.row >= 0 && static_cast<size_t>(path.row) < datas_.size();
  const auto prize = inRange ? datas_[static_cast<size_t>(path.row)] : nullptr;
  if (prizeType_ == 1) {
    auto cell = table.dequeueReusableCell(PrizeListCell::kIdentifier, path);
    if (auto* row = dynamic_cast<PrizeListCell*>(cell.get())) {
      row->updateCell(prize);
      // Set on each pass, as a dequeued row may be new and have no delegate yet.
      row->setDelegate(this);
      return cell;
    }
  } else {
    auto cell = table.dequeueReusableCell(PrizeCheckCell::kIdentifier, path);
    if (auto* row = dynamic_cast<PrizeCheckCell*>(cell.get())) {
      row->updateCell(prize);
      row->setDelegate(this);
      return cell;
    }
  }
  // Reached when the dequeued cell is missing or of another class; the table still gets a cell,
  // though a blank one.
  return std::make_shared<ui::TableViewCell>();
}

double PrizeListController::tableViewHeightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) {
  return prize_row::kRowHeight;
}

void PrizeListController::tableViewDidSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) {
  table.deselectRow(path, true);
  // The row may no longer exist if the data shrank before the tap was handled, so nothing is
  // opened or counted for it.
  if (path.row < 0 || static_cast<size_t>(path.row) >= datas_.size()) return;
  const PrizeModel& prize = *datas_[static_cast<size_t>(path.row)];
  if (auto* d = delegate()) d->onDidTouchCellItem(prize.fa_id.value_or(""));
  const std::string page = "我的奖品_" + prize.fa_title.value_or("");
  StatisticsService::sharedInstance().actionNavClick("PrizeListController", page,
                                                     static_cast<int64_t>(foundation::now()), page);
}

TVAPP_INTERFACE_REGISTRATIONS(PrizeListController) {
  // The interface file: a table over the whole page.
  ui::Nib::registerBuilder(PrizeListController::kInterfaceFile, pageTableInterface<PrizeListController>);
  registerScreen<PrizeListController>();
}
