/*
 * Declares a single controller that is data source and delegate of its table as well as delegate
 * of the action sheet, the image picker and the modal dialog, so their callbacks all arrive at one
 * object. The table's shape is settled inline with fixed counts and heights, while the cells, the
 * header and footer views and the response to a tap are defined out of line. The dialog is held
 * strongly and the table weakly, which decides what may be null when a method runs.
 */
#pragma once

#include "view/common/AlertModalView.h"
#include "view/common/AlertModalViewDelegate.h"
#include "view/common/BaseViewController.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Alert.h"
#include "platform/ui/ImagePickerController.h"
#include "platform/ui/TableView.h"

#include <memory>
#include <string>

// The signed-in user's profile: the avatar (replaced by a photo or a library picture, cropped
// square), the user name, the mobile number and the password, each leading to its editor, and the
// logout row.
class UserInfoEditController : public BaseViewController,
                               public ui::TableViewDataSource,
                               public ui::TableViewDelegate,
                               public ui::ActionSheetDelegate,
                               public ui::ImagePickerControllerDelegate,
                               public AlertModalViewDelegate {
 public:
  static constexpr const char* kInterfaceFile = "UserInfoEditController";
  static constexpr const char* kTitle = "详细资料";
  static constexpr const char* kLogoutTitle = "注销登录";
  static constexpr const char* kLogoutDone = "注销登录成功";
  static constexpr const char* kNameOnce = "用户名只能设置一次";
  // Has the same value as kInfoCellRowHeight in UserInfoListCell.cpp, from which the row's labels
  // and separator are placed; change the two together, or the separator no longer sits on the
  // row's bottom edge.
  static constexpr double kRowHeight = 44;
  static constexpr double kHeaderHeight = 20;
  static constexpr double kFooterHeight = 0.5;
  static constexpr double kAvatarQuality = 0.3;

  UserInfoEditController() : BaseViewController(kInterfaceFile) {}
  ~UserInfoEditController() override;

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  void backBtnPre(ui::Control* sender) override;

  void reloadTable();
  void saveImage(const ui::ImageRef& image);

  void onDidTouchSubmit() override;
  // Cancelling the dialog needs no work here, so the override is empty.
  void onDidTouchCancel() override {}
  void actionSheetClickedButtonAtIndex(ui::ActionSheet& sheet, int64_t buttonIndex) override;
  void imagePickerDidFinishPickingImage(ui::ImagePickerController& picker, const ui::ImageRef& image) override;
  void imagePickerDidFinishPickingAssets(ui::ImagePickerController& picker,
                                         const std::vector<ui::ImageRef>& images) override;
  void imagePickerDidCancel(ui::ImagePickerController& picker) override;

  int64_t numberOfSectionsInTableView(ui::TableView&) override { return 2; }
  // Section 0 has four rows and the other section one. With the fixed heights that gives 5 * 44 +
  // 2 * 20 + 2 * 0.5 = 261 points of table. The cell and selection methods receive index paths
  // within these counts, so a row added here needs a case in both.
  int64_t tableViewNumberOfRowsInSection(ui::TableView&, int64_t section) override { return section == 0 ? 4 : 1; }
  ui::TableViewCellRef tableViewCellForRowAtIndexPath(ui::TableView&, const ui::IndexPath& path) override;
  double tableViewHeightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override { return kRowHeight; }
  double tableViewHeightForHeaderInSection(ui::TableView&, int64_t) override { return kHeaderHeight; }
  double tableViewHeightForFooterInSection(ui::TableView&, int64_t) override { return kFooterHeight; }
  std::shared_ptr<ui::View> tableViewViewForHeaderInSection(ui::TableView&, int64_t section) override;
  std::shared_ptr<ui::View> tableViewViewForFooterInSection(ui::TableView&, int64_t section) override;
  void tableViewDidSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath& path) override;

  // Does not keep the table alive: lock it and check the result before each use, since it is null
  // before the table is assigned and after the table is destroyed.
  std::weak_ptr<ui::TableView> tableView;
  const std::shared_ptr<AlertModalView>& alertView() const { return alertView_; }

 private:
  void logout();
  void pickFrom(ui::ImagePickerController::SourceType source);
  void push(const ui::ViewControllerRef& screen);

  // Null until it is assigned, so alertView() can return an empty pointer.
  std::shared_ptr<AlertModalView> alertView_;
  // Kept as members so that the tokens last as long as the controller rather than ending with the
  // method that obtained them.
  foundation::ObserverToken userInfoObserver_, pushedOffObserver_;
};
