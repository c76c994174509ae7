/*
 * Runs the profile page: a table with avatar, name, mobile and password rows, and a sign-out row
 * in section 1. Cells read the shared user record when they are built, so a user-change
 * notification only has to reload the table. A tap opens an editing screen, asks first through an
 * alert, or offers a source for a new avatar. A chosen picture passes from the picker through
 * saveImage to the upload, whose success is announced before the page closes. Signing out
 * announces the change and closes the page as well.
 */
#include "view/user/UserInfoEditController.h"

#include "lib/DataCenter/NotificationNames.h"
#include "lib/DataCenter/PushHandleService.h"
#include "lib/DataCenter/ResponseModel.h"
#include "lib/DataCenter/class/userService/SingleUserService.h"
#include "lib/DataCenter/class/userService/UserService.h"
#include "view/common/AlertTool.h"
#include "view/common/PageTableInterface.h"
#include "view/common/ScreenFactory.h"
#include "view/common/ScreenRegistration.h"
#include "view/user/UserEditMobileController.h"
#include "view/user/UserEditPasswordController.h"
#include "view/user/UserInfoAvatarListCell.h"
#include "view/user/UserInfoListCell.h"
#include "view/user/UserNameEditController.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Font.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Nib.h"
#include "platform/ui/Screen.h"

#include <algorithm>

namespace {

const ui::Color kProfileLineColor = ui::Color::rgb255(232, 232, 232);

ui::Nib::Objects buildUserInfoEdit(ui::Responder* owner) {
  const ui::Color background = ui::Color::rgb255(248, 248, 248);
  auto objects = pageTableInterfaceOn<UserInfoEditController>(owner, background);
  // The table outlet is read only after the shared page interface has been built, since that is
  // where it gets filled.
  if (auto* page = dynamic_cast<UserInfoEditController*>(owner))
    if (auto table = page->tableView.lock()) table->setBackgroundColor(background);
  return objects;
}

}  // namespace

UserInfoEditController::~UserInfoEditController() {
  auto& centre = foundation::NotificationCenter::defaultCenter();
  // Both tokens stay empty if the view never loaded, hence the checks.
  if (userInfoObserver_) centre.removeObserver(userInfoObserver_);
  if (pushedOffObserver_) centre.removeObserver(pushedOffObserver_);
}

void UserInfoEditController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  setTitle(kTitle);
  if (auto table = tableView.lock()) table->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
  alertView_ = AlertModalView::loadFromNib();
  if (alertView_) alertView_->setDelegate(std::shared_ptr<AlertModalViewDelegate>(shared_from_this(), this));
  // The observers capture the controller weakly. A strong capture would let the notification
  // centre keep it alive, and the destructor that removes them would never run.
  std::weak_ptr<UserInfoEditController> weak = sharedAs<UserInfoEditController>();
  auto& centre = foundation::NotificationCenter::defaultCenter();
  userInfoObserver_ =
      centre.addObserver(notifications::kUserInfoChangeNotification, [weak](const foundation::Notification&) {
        if (auto self = weak.lock()) self->reloadTable();
      });
  pushedOffObserver_ =
      centre.addObserver(notifications::kPushedOffNotification, [weak](const foundation::Notification&) {
        // The page shows a signed-in user's data, so it closes when the session is taken over
        // elsewhere.
        if (auto self = weak.lock()) self->backBtnPre(nullptr);
      });
}

void UserInfoEditController::viewWillAppear(bool animated) {
  BaseViewController::viewWillAppear(animated);
  setNagWhite();
}

void UserInfoEditController::viewWillDisappear(bool animated) {
  BaseViewController::viewWillDisappear(animated);
  resetNag();
}

void UserInfoEditController::backBtnPre(ui::Control* sender) {
  // Undoes the styling from viewWillAppear before the base class starts to close the page, without
  // waiting for viewWillDisappear.
  resetNag();
  BaseViewController::backBtnPre(sender);
}

void UserInfoEditController::reloadTable() {
  if (auto table = tableView.lock()) table->reloadData();
}

ui::TableViewCellRef UserInfoEditController::tableViewCellForRowAtIndexPath(ui::TableView&, const ui::IndexPath& path) {
  // Section 1 is tested first, because its row 0 would otherwise be taken for the avatar row.
  if (path.section == 1) {
    auto cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default);
    const double w = ui::Screen::mainBounds().width();
    cell->setFrame(ui::Rect(0, 0, w, kRowHeight));
    auto label = std::make_shared<ui::Label>(ui::Rect(0, 0, w, kRowHeight));
    label->setText(kLogoutTitle);
    label->setTextAlignment(ui::TextAlignment::Center);
    label->setFont(ui::Font::systemFont(16));
    label->setTextColor(ui::Color::rgb255(255, 67, 66));
    cell->contentView().addSubview(label);
    return cell;
  }
  if (path.row == 0) {
    // A table needs a cell for each row it asks about, so a failed load yields a plain empty one
    // in place of null.
    if (auto avatar = UserInfoAvatarListCell::load()) return avatar;
    return std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default);
  }
  auto cell = UserInfoListCell::load();
  if (!cell) return std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default);
  auto user = UserService::sharedInstance().userInfo();
  struct Row {
    const char* icon;
    const char* title;
  };
  static const Row kRows[] = {{"uc_uf_2", "用户名"}, {"uc_uf_3", "手机号"}, {"uc_uf_5", "登录密码"}};
  // Row 0 has been handled above, so row 1 maps to index 0 and row 3 to index 2. The clamp keeps
  // the lookup inside the array: a row 5 would become 3 and show the last entry.
  const Row& row = kRows[std::clamp<int64_t>(path.row, 1, 3) - 1];
  // Stays empty without a user, and in the password row, which shows no value.
  std::string value;
  if (user && path.row == 1) value = user->username.value_or("");
  if (user && path.row == 2) value = user->mobile.value_or("");
  cell->updateCell(ui::Image::named(row.icon), row.title, value, true);
  if (path.row == 3) cell->hiddenSepLine();
  return cell;
}

std::shared_ptr<ui::View> UserInfoEditController::tableViewViewForHeaderInSection(ui::TableView&, int64_t) {
  const double w = ui::Screen::mainBounds().width();
  auto header = std::make_shared<ui::View>(ui::Rect(0, 0, w, kHeaderHeight));
  // The line takes the lowest 0.5 of the header, so it touches the first row of the section.
  auto line = std::make_shared<ui::View>(ui::Rect(0, kHeaderHeight - 0.5, w, 0.5));
  line->setBackgroundColor(kProfileLineColor);
  header->addSubview(line);
  return header;
}

std::shared_ptr<ui::View> UserInfoEditController::tableViewViewForFooterInSection(ui::TableView&, int64_t) {
  auto footer = std::make_shared<ui::View>(ui::Rect(0, 0, ui::Screen::mainBounds().width(), kFooterHeight));
  footer->setBackgroundColor(kProfileLineColor);
  return footer;
}

void UserInfoEditController::push(const ui::ViewControllerRef& screen) {
  // A screen that could not be made, or a page outside a navigation controller, makes this a
  // no-op, so callers pass the factory's result unchecked.
  if (screen && navigationController()) navigationController()->pushViewController(screen, true);
}

void UserInfoEditController::tableViewDidSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) {
  // Clears the highlight at once, before a branch below can leave the page or open something over
  // it.
  table.deselectRow(path, false);
  if (path.section == 1) {
    logout();
    return;
  }
  auto user = UserService::sharedInstance().userInfo();
  switch (path.row) {
    case 0: {
      // Cancel is passed apart from the list, which leaves the two sources at indexes 0 and 1, as
      // actionSheetClickedButtonAtIndex expects. Changing the order here means changing it there.
      auto sheet = std::make_shared<ui::ActionSheet>(
          "", std::shared_ptr<ui::ActionSheetDelegate>(shared_from_this(), this), std::string("取消"), std::nullopt,
          std::vector<std::string>{"拍照", "从相册中选择"});
      sheet->showInView(view());
      break;
    }
    case 1:
      // The count is what the user has left: at 0 the notice appears, at 1 the name screen opens.
      // Without a user record the notice appears too.
      if (!user || user->username_change_times < 1) {
        ui::AlertView::make(kNameOnce, "", nullptr, std::string("确定"))->show();
        return;
      }
      push(screenFromInterfaceFile<UserNameEditController>());
      break;
    case 2:
      // A verified number is shown for confirmation first, and the alert's submit button leads on
      // through onDidTouchSubmit. An unverified one goes straight to the same screen, which picks
      // its own mode from the record.
      if (user && user->mobile_checked) {
        if (alertView_)
          alertView_->show("手机号已认证", "当前手机号为：" + user->mobile.value_or(""), "修改手机号",
                           std::string("取消"));
        return;
      }
      push(screenFromInterfaceFile<UserEditMobileController>());
      break;
    case 3: push(screenFromInterfaceFile<UserEditPasswordController>()); break;
    default: break;
  }
}

void UserInfoEditController::onDidTouchSubmit() { push(screenFromInterfaceFile<UserEditMobileController>()); }

void UserInfoEditController::logout() {
  // Only the message depends on whether the removal was saved. The push tags, the notification and
  // the closing follow in both cases.
  const bool saved = UserService::sharedInstance().removeUserInfo();
  PushHandleService::sharedInstance().setJPushTags();
  // A sign-out the disk did not take is no success: the next start would have found the session.
  if (saved)
    AlertTool::showSuccessHUD(kLogoutDone);
  else
    AlertTool::showMessage(UserService::kSignOutNotSavedText);
  foundation::NotificationCenter::defaultCenter().post(notifications::kUserInfoChangeNotification);
  backBtnPre(nullptr);
}

void UserInfoEditController::actionSheetClickedButtonAtIndex(ui::ActionSheet&, int64_t buttonIndex) {
  using Source = ui::ImagePickerController::SourceType;
  // Other indexes, such as that of a cancel button, match neither test and do nothing.
  if (buttonIndex == 0) pickFrom(Source::Camera);
  if (buttonIndex == 1) pickFrom(Source::PhotoLibrary);
}

void UserInfoEditController::pickFrom(ui::ImagePickerController::SourceType source) {
  // A missing camera is reported to the user; a missing photo library ends the attempt silently.
  if (!ui::ImagePickerController::isSourceTypeAvailable(source)) {
    if (source == ui::ImagePickerController::SourceType::Camera) AlertTool::showMessage(AlertTool::kNoCameraText);
    return;
  }
  auto picker = std::make_shared<ui::ImagePickerController>(source);
  picker->setDelegate(std::shared_ptr<ui::ImagePickerControllerDelegate>(shared_from_this(), this));
  // Lets the user crop the picture, which is where the edited image preferred on finishing comes
  // from.
  picker->setAllowsEditing(true);
  presentViewController(picker, true);
}

void UserInfoEditController::imagePickerDidFinishPickingImage(ui::ImagePickerController& picker,
                                                              const ui::ImageRef& image) {
  // Falls back to the picture as picked when the picker holds no edited one.
  ui::ImageRef edited = picker.editedImage() ? picker.editedImage() : image;
  dismissViewController(true);
  saveImage(edited);
}

void UserInfoEditController::imagePickerDidFinishPickingAssets(ui::ImagePickerController& picker,
                                                               const std::vector<ui::ImageRef>& images) {
  // An empty selection counts as a cancel, so the picker is still dismissed. The check also
  // protects front(), which is undefined on an empty vector. Of several pictures only the first is
  // used.
  if (images.empty()) {
    imagePickerDidCancel(picker);
    return;
  }
  imagePickerDidFinishPickingImage(picker, images.front());
}

void UserInfoEditController::imagePickerDidCancel(ui::ImagePickerController&) { dismissViewController(true); }

void UserInfoEditController::saveImage(const ui::ImageRef& image) {
  // Leaves before the progress display is shown, since no reply would come to take it down.
  if (!image) return;
  AlertTool::showHUD(std::string());
  const std::string jpeg = image->jpegData(kAvatarQuality);
  // The upload may outlast the page. Messages and the notification work without it, and only the
  // closing needs it to exist.
  std::weak_ptr<UserInfoEditController> weak = sharedAs<UserInfoEditController>();
  UserService::sharedInstance().uploadAvatar(
      jpeg,
      [weak](const ResponseModel& reply) {
        AlertTool::dismissHUD();
        if (reply.code() != 0) {
          // A session taken over elsewhere gets no alert from here; other refusals show the
          // server's text. Either way the page isn't closed by this reply.
          if (!SingleUserService::isPushedOff(reply.code()))
            ui::AlertView::make("", reply.refusalText(), nullptr, std::string("确定"))->show();
          return;
        }
        // Announced first, so listeners hear of the new avatar even when this page has already
        // gone.
        foundation::NotificationCenter::defaultCenter().post(notifications::kUserInfoChangeNotification);
        if (auto self = weak.lock()) self->backBtnPre(nullptr);
      },
      [](const std::string& error) {
        ui::AlertView::make("", error, nullptr, std::string("确定"))->show();
        AlertTool::dismissHUD();
      });
}

TVAPP_INTERFACE_REGISTRATIONS(UserInfoEditController) {
  ui::Nib::registerBuilder(UserInfoEditController::kInterfaceFile, buildUserInfoEdit);
  // Makes the page available to the screen factory. Unlike the mobile and password screens, it
  // adds no entry to OpenableScreens here.
  registerScreen<UserInfoEditController>();
}
