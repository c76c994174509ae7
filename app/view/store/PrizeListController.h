#pragma once

#include "platform/foundation/Json.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/DelegateRef.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/TableView.h"
#include "view/common/BaseViewController.h"
#include "view/common/PagedList.h"
#include "view/store/PrizeCheckCellDelegate.h"
#include "view/store/PrizeListCellDelegate.h"
#include "view/store/PrizeListDelegate.h"
#include "view/store/PrizeWarningDelegate.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class NoticeView;
class PrizeModel;
class ResponseModel;

// One tab of the prize centre: the exchange records (type 1), whose codes the user can renew, or
// the won items (type 2), which the user claims. Pull down reloads page 1, pull up appends the next
// page; a claim anywhere reloads every list. Until the notice page has been confirmed it comes up
// each time the list comes on screen; after that a reminder shows once per list.
class PrizeListController : public BaseViewController,
                            public ui::TableViewDataSource,
                            public ui::TableViewDelegate,
                            public PrizeCheckCellDelegate,
                            public PrizeListCellDelegate,
                            public PrizeWarningDelegate {
 public:
  static constexpr const char* kInterfaceFile = "PrizeListController";
  static constexpr const char* kExchangeRecordAction = "award/exchangerecord";
  static constexpr const char* kItemGetRecordAction = "award/itemgetrecord";
  static constexpr const char* kRenewCodeAction = "award/renewcode";
  static constexpr int64_t kPageSize = 15;
  static constexpr int32_t kNoticeSeconds = 4;
  static constexpr float kNoticeTop = 10;
  static constexpr const char* kReceiveNotice = "温馨提示：请尽快领取奖品，奖品过期将不能领取";
  static constexpr const char* kChangeNotice = "温馨提示：请尽快兑换奖品，奖品过期将不能兑换";
  static constexpr const char* kEmptyPicture = "uc_notjp";

  PrizeListController() : BaseViewController(kInterfaceFile) {}
  ~PrizeListController() override;

  // The list action of a list type: exchange records for 1, won items for any other.
  static const char* actionForType(int32_t prizeType);

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  // Page 1, replacing the rows.
  void loadData() override;
  // The page after the last one loaded, appended.
  void loadMore();
  // The reminder banner, once per list, after the notice page has been confirmed and while the
  // list has rows.
  void showNotice();

  void onDidTouchRefrshCode(const std::string& freId) override;
  void onDidTouchReceive(const std::shared_ptr<PrizeModel>& prize) override;
  void onDidHide() override;

  int64_t tableViewNumberOfRowsInSection(ui::TableView&, int64_t section) override;
  ui::TableViewCellRef tableViewCellForRowAtIndexPath(ui::TableView&, const ui::IndexPath& path) override;
  double tableViewHeightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override;
  double tableViewHeightForHeaderInSection(ui::TableView&, int64_t) override { return 0.1; }
  double tableViewHeightForFooterInSection(ui::TableView&, int64_t) override { return 0.1; }
  void tableViewDidSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath& path) override;

  int32_t prizeType() const { return prizeType_; }
  void setPrizeType(int32_t value) { prizeType_ = value; }
  PrizeListDelegate* delegate() const { return delegate_.get(); }
  void setDelegate(PrizeListDelegate* value) { delegate_.set(value); }

  const std::vector<std::shared_ptr<PrizeModel>>& datas() const { return datas_; }
  // The last page loaded (0 until one has).
  int64_t currentPage() const { return paged_.loadedPage(); }
  const std::string& action() const { return action_; }
  const Json& param() const { return param_; }
  const std::shared_ptr<NoticeView>& noticeView() const { return noticeView_; }
  const std::shared_ptr<ui::ImageView>& notImageView() const { return notImageView_; }
  bool isShowReceive() const { return isShowReceive_; }
  bool isShowChange() const { return isShowChange_; }

  // Outlet.
  std::shared_ptr<ui::TableView> tableView;

 private:
  using Paged = PagedList<std::shared_ptr<PrizeModel>>;
  Paged::Setup pagingSetup();
  void showEmptyPicture(bool empty);
  void showListFailure(const std::string& sentence, const Paged::Pull& pull);
  void showRenewal(const ResponseModel& reply);

  std::vector<std::shared_ptr<PrizeModel>> datas_;
  Paged paged_{*this, datas_, pagingSetup()};
  std::string action_;
  Json param_ = Json::object();
  std::shared_ptr<NoticeView> noticeView_;
  bool isShowReceive_ = false;
  bool isShowChange_ = false;
  std::shared_ptr<ui::ImageView> notImageView_;
  int32_t prizeType_ = 1;
  ui::DelegateRef<PrizeListDelegate> delegate_;
  foundation::ObserverToken receiveObserver_;
};
