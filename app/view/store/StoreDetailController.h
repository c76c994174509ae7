#pragma once

#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextInput.h"
#include "view/common/BaseViewController.h"

#include <cstdint>
#include <memory>
#include <string>

class AutoZoomImageView;
class ResponseModel;
class ShareModalView;
class StoreModel;

// The store item page: picture, title, exchanged count, deadline, description, three information
// rows and, when the item may be exchanged, a bottom bar with the price and the exchange button
// that opens the order form. The share button shares the item's public page.
class StoreDetailController : public BaseViewController, public ui::TableViewDataSource, public ui::TableViewDelegate {
 public:
  static constexpr const char* kInterfaceFile = "StoreDetailController";
  static constexpr const char* kAction = "award/info";
  // The height the exchange bar covers under the rows.
  static constexpr double kBottomBarSpace = 40;
  StoreDetailController() : BaseViewController(kInterfaceFile) {}
  ~StoreDetailController() override;

  const std::string& faId() const { return faId_; }
  void setFaId(const std::string& value) { faId_ = value; }
  const std::shared_ptr<StoreModel>& storeModel() const { return storeModel_; }
  bool isCanExchange() const { return isCanExchange_; }
  const std::shared_ptr<ShareModalView>& shareModalView() const { return shareModalView_; }
  const std::shared_ptr<AutoZoomImageView>& topImgView() const { return topImgView_; }

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  void loadData() override;
  void refreshView();
  void exchange();
  void share();
  // The public address of an item: the store web host's "share/award/info/<fa_id>".
  static std::string shareUrl(const std::string& faId);

  int64_t cellHeight(int64_t row);
  double heightForTextView(int64_t lineSpacing, const std::string& content);

  int64_t tableViewNumberOfRowsInSection(ui::TableView&, int64_t section) override;
  ui::TableViewCellRef tableViewCellForRowAtIndexPath(ui::TableView&, const ui::IndexPath& path) override;
  double tableViewHeightForRowAtIndexPath(ui::TableView&, const ui::IndexPath& path) override;
  void tableViewDidSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath& path) override;

  // Outlets.
  std::shared_ptr<ui::ScrollView> scrollView;
  std::shared_ptr<ui::TableView> tableView;
  std::shared_ptr<ui::View> topView, topImgCollView, bottomView;
  std::shared_ptr<ui::Label> titLabel, goldLabel;
  std::shared_ptr<ui::TextView> desTextView;
  std::shared_ptr<ui::Button> exchangeInfoBtn, exchangeTimeBtn, exchangeBtn;
  double topViewHeightConstraint = 0, tableViewHeightConstraint = 0, topImgViewHeightConstraint = 0,
         titleLabelHeightConstraint = 0, desTextViewHeightConstraint = 0;

  // Frames from the constraints.
  void layoutPage();

 private:
  void showReply(const ResponseModel& reply);
  void showFailure();
  // Row texts by index.
  std::string rowContent(int64_t row) const;

  std::string faId_;
  std::shared_ptr<StoreModel> storeModel_;
  std::shared_ptr<AutoZoomImageView> topImgView_;
  std::shared_ptr<ShareModalView> shareModalView_;
  bool isCanExchange_ = false;
};
