/*
 * Builds and runs the user centre: a coloured header with the account, balance and sign-in state
 * above a menu table. setupUserInfo switches the header between signed in and signed out, once at
 * load and again on each user-info notification. When signed in it also draws the balance
 * UserService holds and asks the server for the sign-in state. The menu comes from menuFor, which
 * the row counts, the cells and the taps all consult, so they agree as long as the edition stays
 * the same. Rows that need an account lead to the login screen first.
 */
#include "view/user/UserCenterController.h"

#include "lib/DataCenter/ConfigService.h"
#include "lib/DataCenter/NotificationNames.h"
#include "lib/DataCenter/ResponseModel.h"
#include "lib/DataCenter/class/netService/FunService.h"
#include "lib/DataCenter/class/userService/SingleUserService.h"
#include "lib/DataCenter/class/userService/UserService.h"
#include "lib/DataCenter/models/store/MymoneyModel.h"
#include "service/StatisticsService.h"
#include "view/common/AlertTool.h"
#include "view/common/OpenableScreens.h"
#include "view/common/ScreenFactory.h"
#include "view/common/ScreenNames.h"
#include "view/common/ScreenRegistration.h"
#include "view/news/SearchController.h"
#include "view/user/AboutController.h"
#include "view/user/FavListController.h"
#include "view/user/HistoryListController.h"
#include "view/user/LoginController.h"
#include "view/user/SettingController.h"
#include "view/user/UserAddressController.h"
#include "view/user/UserCenterListCell.h"
#include "view/user/UserInfoEditController.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Text.h"
#include "platform/ui/Application.h"
#include "platform/ui/AttributedString.h"
#include "platform/ui/Font.h"
#include "platform/ui/Gesture.h"
#include "platform/ui/Image.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Nib.h"
#include "platform/ui/Screen.h"

namespace {

// The table starts ten points below the coloured header, whose resting height this is.
constexpr double kCentreHeaderHeight = 190;
constexpr double kCentreTableTop = 200;
const ui::Color kCentreLineColor = ui::Color::rgb255(232, 232, 232);
const ui::Color kSignDaysColor = ui::Color::rgb255(255, 221, 1);

// No text is set here: most of these labels depend on the user and are filled by setupUserInfo and
// the methods it calls.
std::shared_ptr<ui::Label> centreLabel(const ui::Rect& frame, double size, const ui::Color& colour) {
  auto label = std::make_shared<ui::Label>(frame);
  label->setFont(ui::Font::systemFont(size));
  label->setTextColor(colour);
  return label;
}

std::shared_ptr<ui::Button> centreButton(const ui::Rect& frame, const std::string& title, double size) {
  auto button = std::make_shared<ui::Button>(frame);
  button->setTitle(title, ui::ControlStateNormal);
  button->titleLabel().setFont(ui::Font::systemFont(size));
  button->setTitleColor(ui::Color::white(), ui::ControlStateNormal);
  return button;
}

// The signed-in block right of the avatar: name, number and the profile button (the name and the
// number open the profile as well).
void addUserInfo(ui::ScrollView& scroll, UserCenterController& page, double w) {
  // 104 leaves 14 points after the avatar, which ends at 90, and w - 124 keeps 20 free at the
  // right. On a 375-point screen the block is 251 wide.
  auto info = std::make_shared<ui::View>(ui::Rect(104, 70, w - 124, 70));
  auto name = centreLabel(ui::Rect(0, 2, w - 124, 22), 17, ui::Color::white());
  auto phone = centreLabel(ui::Rect(0, 27, w - 124, 18), 13, ui::Color::white(1, 0.85));
  auto infoButton = centreButton(ui::Rect(0, 50, 72, 18), "个人资料", 11);
  auto userAvatar = std::make_shared<ui::Button>(ui::Rect(0, 0, w - 124, 46));
  info->addSubview(name);
  info->addSubview(phone);
  // Added after the two labels so that it lies above them and takes their taps. It is 46 high and
  // the profile button begins at 50, so the two touch areas do not overlap.
  info->addSubview(userAvatar);
  info->addSubview(infoButton);
  scroll.addSubview(info);
  page.userInfoView = info;
  page.userNameLabel = name;
  page.phoneLabel = phone;
  page.infoBtn = infoButton;
  infoButton->addTarget(&page, &UserCenterController::didTouchUserInfoBtn, ui::ControlEventTouchUpInside);
  userAvatar->addTarget(&page, &UserCenterController::didTouchUserAvatar, ui::ControlEventTouchUpInside);
}

// The signed-out block in the same place: what signing in gives, and the button to do it.
void addNoLogin(ui::ScrollView& scroll, UserCenterController& page, double w) {
  // The same frame as the signed-in block: setupUserInfo hides one whenever it shows the other,
  // otherwise they would be drawn over each other.
  auto noLogin = std::make_shared<ui::View>(ui::Rect(104, 70, w - 124, 70));
  auto notice = centreLabel(ui::Rect(0, 2, w - 124, 20), 14, ui::Color::white());
  notice->setText("登录后可查看收藏、历史等更多服务");
  auto login = centreButton(ui::Rect(0, 32, 96, 28), "登录/注册", 14);
  login->layer().cornerRadius = 4;
  login->layer().borderWidth = 0.5;
  login->layer().borderColor = ui::Color::white();
  noLogin->addSubview(notice);
  noLogin->addSubview(login);
  scroll.addSubview(noLogin);
  page.noLoginView = noLogin;
  page.noticeLabel = notice;
  page.loginBtn = login;
  login->addTarget(&page, &UserCenterController::didTouchLogin, ui::ControlEventTouchUpInside);
}

// The header's last row: the balance, the sign-in state and the sign-in button.
void addSignInRow(ui::ScrollView& scroll, UserCenterController& page, double w) {
  auto gold = centreLabel(ui::Rect(20, 148, 110, 30), 14, ui::Color::white());
  // Both labels end at w - 100, ten points before the button at w - 90. On a 375-point screen that
  // gives them 140 points.
  auto sign = centreLabel(ui::Rect(135, 146, w - 235, 18), 13, ui::Color::white());
  auto signInfo = centreLabel(ui::Rect(135, 165, w - 235, 16), 11, ui::Color::white(1, 0.85));
  // The server's sign-in text ("今日还未签到，签到可领10个积分") is wider than the room left of the
  // button on a 375-pt screen: the label shrinks it to fit rather than cutting the points off.
  signInfo->setAdjustsFontSizeToFitWidth(true);
  // Lets the 11-point text go down to 8.25 points at the least.
  signInfo->setMinimumScaleFactor(0.75);
  auto signButton = centreButton(ui::Rect(w - 90, 150, 72, 28), "签到", 14);
  signButton->setBackgroundColor(ui::Color::rgb255(255, 221, 1));
  signButton->setTitleColor(ui::Color::rgb255(222, 62, 58), ui::ControlStateNormal);
  signButton->layer().cornerRadius = 14;
  signButton->setClipsToBounds(true);
  // The list type is spelled out because labels and a button have different pointer types, from
  // which a bare braced list cannot deduce a common one.
  for (const auto& v : std::initializer_list<std::shared_ptr<ui::View>>{gold, sign, signInfo, signButton})
    scroll.addSubview(v);
  page.fumGoldLabel = gold;
  page.signLabel = sign;
  page.signInfoLabel = signInfo;
  page.qiandaoBtn = signButton;
  signButton->addTarget(&page, &UserCenterController::didTouchSign, ui::ControlEventTouchUpInside);
}

// The back and search buttons, over the header on the page's root so they stay while it scrolls.
void addTopButtons(ui::View& root, UserCenterController& page, double w) {
  auto back = std::make_shared<ui::Button>(ui::Rect(10, 26, 34, 34));
  back->setImage(ui::Image::named("back_white"), ui::ControlStateNormal);
  auto search = std::make_shared<ui::Button>(ui::Rect(w - 44, 26, 34, 34));
  search->setImage(ui::Image::named("uc_search_white"), ui::ControlStateNormal);
  // Added to the root and not to the scroll view; buildUserCenter calls this after adding the
  // scroll view, so the buttons lie on top.
  root.addSubview(back);
  root.addSubview(search);
  page.backParentBtn = back;
  page.searchBtn = search;
  back->addTarget(&page, &UserCenterController::didTouchBack, ui::ControlEventTouchUpInside);
  search->addTarget(&page, &UserCenterController::didTouchSearch, ui::ControlEventTouchUpInside);
}

// The interface file: the scrolling page with the coloured header (avatar, the signed-in and the
// signed-out blocks, the city edition's balance, sign-in state and button, the city picture) over
// the menu table; the back and search buttons stay over the header while the page scrolls.
ui::Nib::Objects buildUserCenter(ui::Responder* owner) {
  const ui::Rect screen = ui::Screen::mainBounds();
  const double w = screen.width();
  auto root = std::make_shared<ui::View>(screen);
  root->setBackgroundColor(ui::Color::rgb255(248, 248, 248));
  auto* page = dynamic_cast<UserCenterController*>(owner);
  // With no page to receive the outlets and the taps, only the empty background is returned.
  if (!page) return {root};

  auto scroll = std::make_shared<ui::ScrollView>(ui::Rect(0, 0, w, screen.height()));
  scroll->setAlwaysBounceVertical(true);
  root->addSubview(scroll);
  auto red = std::make_shared<ui::View>(ui::Rect(0, 0, w, kCentreHeaderHeight));
  red->setBackgroundColor(ui::Color::rgb255(222, 62, 58));
  scroll->addSubview(red);

  // The city picture, between the back and the search buttons.
  auto city = std::make_shared<ui::ImageView>(ui::Rect(w / 2 - 55, 22, 110, 40));
  city->setImage(ui::Image::named("uc_velmorra_city"));
  city->setAlpha(0.35);
  // Added before the text blocks, so it is drawn beneath them.
  scroll->addSubview(city);

  auto avatar = AutoZoomImageView::initWithFrame(ui::Rect(20, 66, 70, 70));
  scroll->addSubview(avatar);
  addUserInfo(*scroll, *page, w);
  addNoLogin(*scroll, *page, w);
  addSignInRow(*scroll, *page, w);

  auto table = std::make_shared<ui::TableView>(ui::Rect(0, kCentreTableTop, w, UserCenterController::kTableHeight));
  // The outer scroll view does the scrolling. The table is laid out at its full fixed height and
  // moves with the page, so header and menu scroll as one.
  table->setScrollEnabled(false);
  table->setBackgroundColor(ui::Color::rgb255(248, 248, 248));
  scroll->addSubview(table);
  addTopButtons(*root, *page, w);

  // The outlets are stored before the delegates are set: scrollViewDidScroll compares its sender
  // with scrollView and ignores the call when they differ.
  page->scrollView = scroll;
  page->redBGView = red;
  page->velmorraImageView = city;
  page->avatarView = avatar;
  page->tableView = table;
  scroll->setDelegate(page);
  table->setDataSource(page);
  table->setTableDelegate(page);
  return {root};
}

// Whole-number time for the statistics calls; the fraction is cut off.
int64_t centreNow() { return static_cast<int64_t>(foundation::now()); }

// Made where it is sent: a JSON object made at start costs every start of the program.
Json signParams() { return {{"dosubmit", 1}}; }

}  // namespace

// Each row holds its picture, its title, the screen it opens, whether it needs a login and the
// name reported to the statistics. The last can differ from the title, as with "我的收货地址", reported
// as "收货地址". The city edition gets two sections of two and five rows, any other edition the five
// alone.
std::vector<std::vector<UserCenterController::MenuRow>> UserCenterController::menuFor(int32_t edition) {
  std::vector<MenuRow> reading = {{"myshot_drafts-camera.png", "我的随手拍", Target::MyShots, true, "我的随手拍"},
                                  {"uc_l4.png", "浏览历史", Target::History, true, "浏览历史"},
                                  {"uc_l5.png", "我的收藏", Target::Favourites, true, "我的收藏"},
                                  {"uc_l6.png", "关于我们", Target::About, false, "关于我们"},
                                  {"uc_l7.png", "系统设置", Target::Settings, false, "系统设置"}};
  if (edition != kCityEdition) return {reading};
  return {{{"uc_l2.png", "我的奖品", Target::Prizes, true, "我的奖品"},
           {"uc_l3.png", "我的收货地址", Target::Addresses, true, "收货地址"}},
          reading};
}

// Only the first entry counts. The ending is two UTF-16 units, a blank and "个", and refrshGold
// relies on that length when it splits the text into two sizes; change both together.
std::string UserCenterController::goldText(const std::vector<std::shared_ptr<MymoneyModel>>& mymoney) {
  if (mymoney.empty() || !mymoney.front()) return "0 个";
  return foundation::countText(mymoney.front()->fum_gold.value_or("")) + " 个";
}

// The shade behind the back and search buttons: it grows with the scroll offset and stops at a
// third. An offset of 50 gives about 0.17, 100 and anything beyond about 0.33; pulling the page
// down gives 0.
double UserCenterController::buttonAlpha(double y) {
  constexpr double kFullAt = 100, kDivisor = 300;
  if (y <= 0) return 0;
  return std::min(y, kFullAt) / kDivisor;
}

// The observer is registered in viewDidLoad, so a page whose view was never loaded has none to
// remove.
UserCenterController::~UserCenterController() {
  if (userInfoObserver_) foundation::NotificationCenter::defaultCenter().removeObserver(userInfoObserver_);
}

void UserCenterController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  // The resting frame is kept because scrollViewDidScroll works out each stretched frame from it.
  // Starting from the current frame would add one stretch to the next.
  if (redBGView) redBGFrame_ = redBGView->frame();
  if (avatarView) {
    avatarView->setClipsToBounds(true);
    // Half the width makes a circle of the square avatar, 35 for its 70 points.
    avatarView->layer().cornerRadius = avatarView->frame().width() / 2;
    // The avatar is an image view and not a button, so its tap comes through a recognizer.
    auto tap = std::make_shared<ui::TapGestureRecognizer>();
    tap->addTarget(this, &UserCenterController::didTouchAvatar);
    avatarView->addGestureRecognizer(tap);
    avatarView->setUserInteractionEnabled(true);
  }
  if (infoBtn) {
    infoBtn->setClipsToBounds(true);
    infoBtn->layer().cornerRadius = 9;
    infoBtn->layer().borderWidth = 0.5;
    infoBtn->layer().borderColor = ui::Color::rgb255(242, 163, 161);
  }
  if (tableView) {
    tableView->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    const ui::Rect f = tableView->frame();
    tableView->setFrame(ui::Rect(0, f.y(), f.width(), kTableHeight));
    // Needs the table's final frame from the line above: the bottom of the table is the height of
    // the whole scrolling page.
    if (scrollView) scrollView->setContentSize(ui::Size{scrollView->frame().width(), tableView->frame().maxY()});
  }
  setupUserInfo();
  // The notification centre holds the block for as long as the page lives, so the block must not
  // own the page; the destructor that unregisters it could otherwise never run.
  std::weak_ptr<UserCenterController> weak = sharedAs<UserCenterController>();
  userInfoObserver_ = foundation::NotificationCenter::defaultCenter().addObserver(
      notifications::kUserInfoChangeNotification, [weak](const foundation::Notification&) {
        if (auto self = weak.lock()) self->setupUserInfo();
      });
  for (const auto& button : {backParentBtn, searchBtn}) {
    if (!button) continue;
    // Rounds the background that scrollViewDidScroll puts behind these two buttons.
    button->setClipsToBounds(true);
    button->layer().cornerRadius = 5;
  }
}

void UserCenterController::viewWillAppear(bool animated) {
  BaseViewController::viewWillAppear(animated);
  // The page has its own back button over the header, so the bar is hidden while it is in front
  // and viewWillDisappear shows it again for the next screen.
  if (auto* nav = navigationController()) nav->setNavigationBarHidden(true, animated);
  ui::Application::sharedApplication().setStatusBarStyle(ui::StatusBarStyle::LightContent);
  // The balance may have changed while another screen was in front. This only redraws what
  // UserService holds and sends no request.
  refrshGold();
}

void UserCenterController::viewWillDisappear(bool animated) {
  BaseViewController::viewWillDisappear(animated);
  if (auto* nav = navigationController()) nav->setNavigationBarHidden(false, animated);
  ui::Application::sharedApplication().setStatusBarHidden(false);
}

// May run any number of times. Each branch sets visibility, enabled state and avatar border for
// its own case and reverses what the other did, so a control added to one branch needs its
// counterpart in the other.
void UserCenterController::setupUserInfo() {
  auto& users = UserService::sharedInstance();
  if (avatarView) avatarView->setType(1);
  if (users.isLogin()) {
    auto user = users.userInfo();
    // A user without a picture address gives an empty one, and the default head is passed along
    // with it.
    if (avatarView)
      avatarView->setImageUrl(user && user->avatar ? *user->avatar : std::string(),
                              ui::Image::named("uc_default_head"));
    if (noLoginView) noLoginView->setHidden(true);
    if (loginBtn) loginBtn->setEnabled(false);
    if (userInfoView) userInfoView->setHidden(false);
    if (infoBtn) infoBtn->setEnabled(true);
    if (userNameLabel) userNameLabel->setText(user ? user->username.value_or("") : "");
    if (phoneLabel) phoneLabel->setText(user ? user->mobile.value_or("") : "");
    // Draws the balance at hand at once; the reply to fetchSign then draws it a second time.
    refrshGold();
    fetchSign();
    if (avatarView) {
      avatarView->layer().borderWidth = 0.5;
      avatarView->layer().borderColor = ui::Color::white();
    }
  } else {
    if (avatarView) {
      avatarView->setImage(ui::Image::named("uc_default_head"));
      avatarView->layer().borderWidth = 0;
    }
    if (noLoginView) noLoginView->setHidden(false);
    if (loginBtn) loginBtn->setEnabled(true);
    if (userInfoView) userInfoView->setHidden(true);
    if (infoBtn) infoBtn->setEnabled(false);
    // The last user's balance and sign-in days are not shown to whoever holds the phone now.
    for (const auto& label : {fumGoldLabel, signLabel, signInfoLabel})
      if (label) label->setText("");
  }
  // Applies to both branches above: outside the city edition these views stay hidden even when the
  // signed-in branch has filled them.
  const bool city = ConfigService::sharedInstance().getAppType() == kCityEdition;
  for (const auto& v : std::initializer_list<std::shared_ptr<ui::View>>{velmorraImageView, fumGoldLabel, signLabel,
                                                                        signInfoLabel, qiandaoBtn})
    if (v) v->setHidden(!city);
}

// Does nothing when signed out, so the label cleared by setupUserInfo stays empty when the page
// appears again.
void UserCenterController::refrshGold() {
  auto& users = UserService::sharedInstance();
  if (!users.isLogin() || !fumGoldLabel) return;
  auto user = users.userInfo();
  // A signed-in user without loaded details is shown as "0 个".
  const std::string text = goldText(user ? user->mymoney : std::vector<std::shared_ptr<MymoneyModel>>{});
  // Counted in UTF-16 units because the font ranges below are, not in the bytes of the UTF-8
  // string, where "个" alone takes three.
  const size_t length = foundation::utf16Length(text);
  // Two units or fewer are the ending without a figure, which leaves no range for the large font.
  if (length <= 2) {
    fumGoldLabel->setText(text);
    return;
  }
  // The figure large, the blank and "个" small.
  ui::AttributedString styled(text);
  // For "120 个" the length is 5: units 0 to 2 are set at 18 points, the blank and "个" at 14.
  styled.addFont(ui::Font::systemFont(18), 0, length - 2);
  styled.addFont(ui::Font::systemFont(14), length - 2, 2);
  fumGoldLabel->setAttributedText(styled);
}

// Asks whether today's sign-in is done and for how many days points were received. It runs without
// a tap, from setupUserInfo and after a successful sign-in, and a failed request shows no message.
void UserCenterController::fetchSign() {
  std::weak_ptr<UserCenterController> weak = sharedAs<UserCenterController>();
  FunService::sharedInstance().requestWithInfo(
      signParams(), kCheckAction, "POST",
      [weak](const ResponseModel& reply) {
        auto self = weak.lock();
        if (!self) return;
        self->showSignState(reply);
        self->refrshGold();
      },
      [](const std::string&) {});
}

void UserCenterController::showSignState(const ResponseModel& reply) {
  if (reply.code() != 0) {
    // The pushed-off codes are left out here, as this request was not started by the user; other
    // refusals show their message. The labels keep their last text.
    if (!SingleUserService::isPushedOff(reply.code())) AlertTool::showMessage(reply.refusalText());
    return;
  }
  const Json& data = reply.data();
  // The look-ups below need an object; any other data leaves both labels unchanged.
  if (!data.is_object()) return;
  std::string days =
      data.contains("lianxu") ? foundation::countText(foundation::jsonText(data["lianxu"])) : std::string();
  // A run of daily sign-ins longer than anyone can have is no count: none is shown.
  if (foundation::integerValue(days) > kMostSignDays) days.clear();
  const std::string text = "已领" + days + "天";
  // For "7" the text is "已领7天" and n is 1: units 0 and 1 are white, unit 2 yellow, unit 3 white.
  // With no days n is 0, the yellow range is empty and the last white range starts at 2.
  const size_t n = foundation::utf16Length(days);
  ui::AttributedString styled(text);
  styled.addColor(ui::Color::white(), 0, 2);
  styled.addColor(kSignDaysColor, 2, n);
  styled.addColor(ui::Color::white(), 2 + n, 1);
  if (signLabel) signLabel->setAttributedText(styled);
  if (signInfoLabel) signInfoLabel->setText(foundation::jsonString(data, "message"));
}

void UserCenterController::didTouchSign(ui::Control*) {
  // Checked here as well, since setupUserInfo hides this button by edition and not by login.
  if (!UserService::sharedInstance().isLogin()) return;
  AlertTool::showHUD(std::string());
  std::weak_ptr<UserCenterController> weak = sharedAs<UserCenterController>();
  FunService::sharedInstance().requestWithInfo(
      signParams(), kSignAction, "POST",
      [weak](const ResponseModel& reply) {
        if (reply.code() == 0) {
          AlertTool::showSuccessHUD(reply.replyText());
          if (auto self = weak.lock()) {
            // The sign-in reply itself is used only for its message; the day count and the balance
            // are each asked for anew.
            self->fetchSign();
            self->updateGold();
          }
        } else {
          AlertTool::showErrorHUD(reply.refusalText());
        }
        // Sent for an accepted and for a refused sign-in alike, with the server's message, and
        // even when the page is gone. A request that failed is not reported.
        StatisticsService::sharedInstance().actionBtnClick(kInterfaceFile, kPageName, centreNow(),
                                                           Json(reply.message().value_or("")));
      },
      [](const std::string& error) { AlertTool::showErrorHUD(error); });
}

// refrshGold reads the balance from UserService, so it has to wait for the profile reply. A
// refused or failed reload leaves the old figure standing without a message.
void UserCenterController::updateGold() {
  // The reload keeps the screen until it answers, so the balance is right when the user comes back.
  auto self = sharedAs<UserCenterController>();
  UserService::sharedInstance().profile(
      [self](const ResponseModel& reply) {
        if (reply.code() == 0) self->refrshGold();
      },
      [](const std::string&) {});
}

void UserCenterController::goLogin() { pushScreen(screenFromInterfaceFile<LoginController>()); }

void UserCenterController::loginThenOpen(Target target) {
  auto login = screenFromInterfaceFile<LoginController>();
  if (!login) return;
  std::weak_ptr<UserCenterController> weak = sharedAs<UserCenterController>();
  // Set before the login screen is pushed, so it is in place when the login succeeds. The target
  // screen is created only then, and nothing opens if this page is gone by that time.
  login->setLoginSuccessBlock([weak, target] {
    if (auto self = weak.lock()) self->pushScreen(self->screenFor(target));
  });
  pushScreen(login);
}

void UserCenterController::didTouchLogin(ui::Control*) { goLogin(); }

// For a signed-in user a tap on the picture does nothing; the name and number beside it lead to
// the profile.
void UserCenterController::didTouchAvatar() {
  if (!UserService::sharedInstance().isLogin()) goLogin();
}

void UserCenterController::didTouchUserAvatar(ui::Control*) {
  if (UserService::sharedInstance().isLogin()) pushScreen(screenFromInterfaceFile<UserInfoEditController>());
}

// No login check is needed here, because setupUserInfo hides and disables this button while nobody
// is signed in.
void UserCenterController::didTouchUserInfoBtn(ui::Control*) {
  pushScreen(screenFromInterfaceFile<UserInfoEditController>());
}

void UserCenterController::didTouchBack(ui::Control* sender) { backBtnPre(sender); }

void UserCenterController::didTouchSearch(ui::Control*) {
  ui::ViewControllerRef search = ui::Nib::instantiateController("SearchController");
  // The search page's own interface file comes with its page; until then it is made directly.
  if (!search) search = std::make_shared<SearchController>();
  pushScreen(search);
}

// Takes a null screen and does nothing with it, so callers can pass on the result of a look-up
// that may have failed. The same holds for a page outside a navigation controller.
void UserCenterController::pushScreen(const ui::ViewControllerRef& screen) {
  if (screen && navigationController()) navigationController()->pushViewController(screen, true);
}

void UserCenterController::scrollViewDidScroll(ui::ScrollView& scroll) {
  // The menu table has this page as its delegate too; only the outer scroll view may move the
  // header.
  if (&scroll != scrollView.get()) return;
  const double y = scroll.contentOffset().y;
  redBGViewHeightConstraint = headerStretch(y);
  // The top moves up by as much as the height grows, so the bottom edge stays where it was. A
  // stretch of 30 turns 0 and 190 into -30 and 220, and the bottom is still at 190.
  if (redBGView)
    redBGView->setFrame(ui::Rect(redBGFrame_.x(), redBGFrame_.y() - redBGViewHeightConstraint, redBGFrame_.width(),
                                 redBGFrame_.height() + redBGViewHeightConstraint));
  const ui::Color shade = ui::Color::rgba(0, 0, 0, buttonAlpha(y));
  if (backParentBtn) backParentBtn->setBackgroundColor(shade);
  if (searchBtn) searchBtn->setBackgroundColor(shade);
}

int64_t UserCenterController::numberOfSectionsInTableView(ui::TableView&) {
  return static_cast<int64_t>(menuFor(ConfigService::sharedInstance().getAppType()).size());
}

int64_t UserCenterController::tableViewNumberOfRowsInSection(ui::TableView&, int64_t section) {
  const auto menu = menuFor(ConfigService::sharedInstance().getAppType());
  // A section outside the menu has no rows, which keeps the index below within range.
  if (section < 0 || static_cast<size_t>(section) >= menu.size()) return 0;
  return static_cast<int64_t>(menu[static_cast<size_t>(section)].size());
}

ui::TableViewCellRef UserCenterController::tableViewCellForRowAtIndexPath(ui::TableView&, const ui::IndexPath& path) {
  // Loads a new cell for each row instead of reusing one; the menu has seven rows at most.
  auto cell = UserCenterListCell::load();
  if (!cell) return std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default);
  // Kept in a local variable because rows and row below are references into it; taken from a
  // temporary they would dangle.
  const auto menu = menuFor(ConfigService::sharedInstance().getAppType());
  if (path.section < 0 || static_cast<size_t>(path.section) >= menu.size()) return cell;
  const auto& rows = menu[static_cast<size_t>(path.section)];
  if (path.row < 0 || static_cast<size_t>(path.row) >= rows.size()) return cell;
  const MenuRow& row = rows[static_cast<size_t>(path.row)];
  cell->updateCell(ui::Image::named(row.image), row.title);
  // The last row gives up its own line, as the section's footer in the line colour follows
  // directly beneath it.
  if (static_cast<size_t>(path.row) + 1 == rows.size()) cell->hiddenSepLine();
  return cell;
}

std::shared_ptr<ui::View> UserCenterController::tableViewViewForHeaderInSection(ui::TableView&, int64_t) {
  const double w = ui::Screen::mainBounds().width();
  auto header = std::make_shared<ui::View>(ui::Rect(0, 0, w, kHeaderHeight));
  header->setBackgroundColor(ui::Color::rgb255(248, 248, 248));
  // A line of half a point along the lower edge of the header closes the gap above the first row.
  auto line = std::make_shared<ui::View>(ui::Rect(0, kHeaderHeight - 0.5, w, 0.5));
  line->setBackgroundColor(kCentreLineColor);
  header->addSubview(line);
  return header;
}

std::shared_ptr<ui::View> UserCenterController::tableViewViewForFooterInSection(ui::TableView&, int64_t) {
  auto footer = std::make_shared<ui::View>(ui::Rect(0, 0, ui::Screen::mainBounds().width(), kFooterHeight));
  footer->setBackgroundColor(kCentreLineColor);
  return footer;
}

// Returns null when a screen cannot be made, which pushScreen accepts. The switch has no default,
// so compilers can warn when a new Target has no case here.
ui::ViewControllerRef UserCenterController::screenFor(Target target) const {
  switch (target) {
    case Target::Prizes: return screenNamed(screen_names::kPrizeCentre);
    case Target::Addresses: return screenFromInterfaceFile<UserAddressController>();
    case Target::MyShots: return screenNamed(screen_names::kMyShots);
    case Target::History: return screenFromInterfaceFile<HistoryListController>();
    case Target::Favourites: return screenFromInterfaceFile<FavListController>();
    case Target::About: return screenFromInterfaceFile<AboutController>();
    case Target::Settings: return screenFromInterfaceFile<SettingController>();
  }
  return nullptr;
}

void UserCenterController::tableViewDidSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) {
  table.deselectRow(path, false);
  const auto menu = menuFor(ConfigService::sharedInstance().getAppType());
  // Stays empty when the row is outside the menu; the tap is then still reported, but opens
  // nothing.
  std::string label;
  if (path.section >= 0 && static_cast<size_t>(path.section) < menu.size() && path.row >= 0 &&
      static_cast<size_t>(path.row) < menu[static_cast<size_t>(path.section)].size()) {
    const MenuRow& row = menu[static_cast<size_t>(path.section)][static_cast<size_t>(path.row)];
    label = row.label;
    if (row.needsLogin && !UserService::sharedInstance().isLogin()) {
      if (row.target == Target::MyShots) {
        // The reader came to post or follow a submission: the list opens once the login is done.
        loginThenOpen(row.target);
      } else {
        // After this login the user is not taken on to the row tapped; only the submissions list
        // above does that.
        goLogin();
      }
      // Replaces the row's own name: a signed-out tap on "浏览历史" is reported as a way to the login
      // and not as a visit to the history.
      label = kLoginLabel;
    } else {
      pushScreen(screenFor(row.target));
    }
  }
  StatisticsService::sharedInstance().actionNavClick(kInterfaceFile, label, centreNow(), Json(label));
}

TVAPP_INTERFACE_REGISTRATIONS(UserCenterController) {
  // Ties the name used by the constructor to the builder above, so that the outlets are filled
  // when the page is made from its interface file.
  ui::Nib::registerBuilder(UserCenterController::kInterfaceFile, buildUserCenter);
  registerScreen<UserCenterController>();
  OpenableScreens::addWithoutInputs<UserCenterController>(UserCenterController::kInterfaceFile, "UserCenterController");
}
