#pragma once

#include "view/common/AutoZoomImageView.h"
#include "view/common/BaseViewController.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TableView.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class ResponseModel;
class MymoneyModel;

// The account home page: who is signed in (or the sign-in prompt), the menu of the user's pages,
// and in the city edition the points balance with the daily sign-in. Its opener sets nothing.
// The table delegate is also the page's scroll delegate.
class UserCenterController : public BaseViewController, public ui::TableViewDataSource, public ui::TableViewDelegate {
 public:
  static constexpr const char* kInterfaceFile = "UserCenterController";
  static constexpr const char* kPageName = "用户中心";
  static constexpr const char* kLoginLabel = "登陆";
  static constexpr const char* kCheckAction = "usercenter/qiandaocheck";
  static constexpr const char* kSignAction = "usercenter/qiandao";
  // A hundred years of daily sign-ins: a longer run is a reply that cannot be read.
  static constexpr int64_t kMostSignDays = 36500;
  static constexpr double kRowHeight = 44;
  static constexpr double kHeaderHeight = 18;
  static constexpr double kFooterHeight = 0.5;
  static constexpr double kTableHeight = 348;
  // The edition that shows the points, the sign-in and the city picture.
  static constexpr int32_t kCityEdition = 1;

  // One row of the menu.
  enum class Target { Prizes, Addresses, MyShots, History, Favourites, About, Settings };
  struct MenuRow {
    const char* image;
    const char* title;
    Target target;
    bool needsLogin;
    const char* label;  // the analytics label
  };
  // The menu of an edition, section by section. Besides the rows every edition has, the section of
  // the user's own pages starts with "我的随手拍", the user's submissions: nothing else leads a reader
  // to them, to post a submission and follow its review.
  static std::vector<std::vector<MenuRow>> menuFor(int32_t edition);
  // The balance line: "%@ 个" with the first account's `fum_gold` as a count (never below 0), "0 个"
  // without an account.
  static std::string goldText(const std::vector<std::shared_ptr<MymoneyModel>>& mymoney);
  // The header background's extra height and the header buttons' background alpha at a vertical
  // content offset.
  static double headerStretch(double y) { return y <= 0 ? -y : 0; }
  static double buttonAlpha(double y);

  UserCenterController() : BaseViewController(kInterfaceFile) {}
  ~UserCenterController() override;

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;

  void setupUserInfo();
  void refrshGold();
  void fetchSign();
  void updateGold();
  void goLogin();

  void didTouchUserInfoBtn(ui::Control* sender);
  void didTouchBack(ui::Control* sender);
  void didTouchSearch(ui::Control* sender);
  void didTouchLogin(ui::Control* sender);
  void didTouchSign(ui::Control* sender);
  void didTouchUserAvatar(ui::Control* sender);
  void didTouchAvatar();

  void scrollViewDidScroll(ui::ScrollView& scrollView) override;

  int64_t numberOfSectionsInTableView(ui::TableView&) override;
  int64_t tableViewNumberOfRowsInSection(ui::TableView&, int64_t section) override;
  ui::TableViewCellRef tableViewCellForRowAtIndexPath(ui::TableView&, const ui::IndexPath& path) override;
  double tableViewHeightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override { return kRowHeight; }
  double tableViewHeightForHeaderInSection(ui::TableView&, int64_t) override { return kHeaderHeight; }
  double tableViewHeightForFooterInSection(ui::TableView&, int64_t) override { return kFooterHeight; }
  std::shared_ptr<ui::View> tableViewViewForHeaderInSection(ui::TableView&, int64_t section) override;
  std::shared_ptr<ui::View> tableViewViewForFooterInSection(ui::TableView&, int64_t section) override;
  void tableViewDidSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath& path) override;

  // Outlets of the interface file.
  std::shared_ptr<ui::ScrollView> scrollView;
  std::shared_ptr<ui::View> userInfoView;
  std::shared_ptr<AutoZoomImageView> avatarView;
  std::shared_ptr<ui::Label> userNameLabel, phoneLabel;
  std::shared_ptr<ui::Button> infoBtn;
  std::shared_ptr<ui::Label> fumGoldLabel;
  std::shared_ptr<ui::Label> signLabel, signInfoLabel;
  std::shared_ptr<ui::Button> loginBtn;
  std::shared_ptr<ui::View> noLoginView;
  std::shared_ptr<ui::Label> noticeLabel;
  std::shared_ptr<ui::TableView> tableView;
  std::shared_ptr<ui::Button> backParentBtn, searchBtn;
  std::shared_ptr<ui::View> redBGView;
  // The header background's extra height over its laid-out frame (it grows upwards).
  double redBGViewHeightConstraint = 0;
  std::shared_ptr<ui::Button> qiandaoBtn;
  std::shared_ptr<ui::ImageView> velmorraImageView;

 private:
  void showSignState(const ResponseModel& reply);
  void pushScreen(const ui::ViewControllerRef& screen);
  // The login screen, and after a successful login the row's screen.
  void loginThenOpen(Target target);
  ui::ViewControllerRef screenFor(Target target) const;
  // The header background's laid-out frame, before any stretch.
  ui::Rect redBGFrame_;
  foundation::ObserverToken userInfoObserver_;
};
