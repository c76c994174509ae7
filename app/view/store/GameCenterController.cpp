/*
 * Builds and runs the game page: a fixed header and menu around a GameShakeView that fills the
 * content area. The interface builder creates the controls, viewDidLoad styles them and has
 * chnageView create the shake view with the preset in switchValue_. Later presets go through
 * reloadGameCenterView. Shakes come in by motionEnded or by notification and meet in shake(),
 * which passes them on while isCanShake_ is set, between viewWillAppear and viewWillDisappear.
 * Both menu entries close the menu through showMenu before they push a web page.
 */
#include "view/store/GameCenterController.h"

#include "lib/DataCenter/ConfigService.h"
#include "lib/DataCenter/NotificationNames.h"
#include "lib/DataCenter/class/netService/NetService.h"
#include "service/StatisticsService.h"
#include "view/common/OpenableScreens.h"
#include "view/common/ScreenFactory.h"
#include "view/common/ScreenRegistration.h"
#include "view/common/SingleWebController.h"
#include "view/common/UserAvatar.h"
#include "view/common/WebController.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/Logger.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Application.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Nib.h"
#include "platform/ui/Screen.h"

#include <cmath>

namespace {

// Used both as the top of the content area and as the amount taken off its height: a 568-point
// screen leaves 504 for the content.
constexpr double kGameHeaderHeight = 64;

std::shared_ptr<ui::Button> gameHeaderButton(const ui::Rect& frame, const std::string& title) {
  auto button = std::make_shared<ui::Button>(frame);
  button->setTitle(title, ui::ControlStateNormal);
  button->titleLabel().setFont(ui::Font::systemFont(14));
  button->setTitleColor(ui::Color::white(), ui::ControlStateNormal);
  return button;
}

// The interface file: the red header (back, avatar, the two game buttons, the menu button), the
// content area under it, and the pop-up menu with the layer behind it.
ui::Nib::Objects buildGameCenter(ui::Responder* owner) {
  const ui::Rect screen = ui::Screen::mainBounds();
  const double w = screen.width();
  auto root = std::make_shared<ui::View>(screen);
  root->setBackgroundColor(ui::Color::rgb255(200, 36, 40));
  // The outlets are fields of the page, so with any other owner there is nowhere to store the
  // controls and the bare root is returned.
  auto page = dynamic_cast<GameCenterController*>(owner);
  if (!page) return {root};
  auto header = std::make_shared<ui::View>(ui::Rect(0, 0, w, kGameHeaderHeight));
  header->setBackgroundColor(ui::Color::rgb255(211, 38, 43));
  page->backBtn = std::make_shared<ui::Button>(ui::Rect(4, 25, 34, 34));
  page->backBtn->setImage(ui::Image::named("back_white"), ui::ControlStateNormal);
  // backBtnPre is a member of the base class, so the page is passed as a base pointer to match the
  // method's type.
  page->backBtn->addTarget(static_cast<BaseViewController*>(page), &BaseViewController::backBtnPre,
                           ui::ControlEventTouchUpInside);
  page->avatarBtn = std::make_shared<ui::Button>(ui::Rect(42, 27, 30, 30));
  page->avatarBtn->addTarget(page, &GameCenterController::onDidiTouchAvatar, ui::ControlEventTouchUpInside);
  // Centred in the header: at a width of 320 it starts at 60. The two 100-point buttons fill its
  // 200 points exactly.
  page->topChangeView = std::make_shared<ui::View>(ui::Rect((w - 200) / 2, 28, 200, 28));
  page->shakeGameBtn = gameHeaderButton(ui::Rect(0, 0, 100, 28), GameCenterController::kPageName);
  // The tint marks the page already showing; this button gets no target here, unlike its
  // neighbour.
  page->shakeGameBtn->setBackgroundColor(ui::Color::white(1, 0.25));
  page->moreGameBtn = gameHeaderButton(ui::Rect(100, 0, 100, 28), GameCenterController::kMoreGames);
  page->moreGameBtn->addTarget(page, &GameCenterController::moreGame, ui::ControlEventTouchUpInside);
  page->topChangeView->addSubview(page->shakeGameBtn);
  page->topChangeView->addSubview(page->moreGameBtn);
  page->menuBtn = std::make_shared<ui::Button>(ui::Rect(w - 44, 22, 40, 40));
  page->menuBtn->setImage(ui::Image::named("menu_toggle"), ui::ControlStateNormal);
  page->menuBtn->addTarget(page, &GameCenterController::showMenu, ui::ControlEventTouchUpInside);
  page->addBUtton = std::make_shared<ui::ImageView>(ui::Rect(w - 80, 30, 24, 24));
  for (ui::ViewRef v : std::initializer_list<ui::ViewRef>{page->backBtn, page->avatarBtn, page->topChangeView,
                                                          page->menuBtn, page->addBUtton})
    header->addSubview(v);
  page->contentView =
      std::make_shared<ui::View>(ui::Rect(0, kGameHeaderHeight, w, screen.height() - kGameHeaderHeight));
  // Covers the whole screen with a clear layer that catches taps outside the menu. It is built
  // visible, and viewDidLoad hides it; otherwise it would lie over the header and content.
  page->menuBGView = std::make_shared<ui::View>(screen);
  page->menuBGView->setBackgroundColor(ui::Color::clear());
  page->menuView = std::make_shared<ui::View>(ui::Rect(0, 0, 110, 84));
  page->menuBorderView = std::make_shared<ui::View>(ui::Rect(0, 0, 110, 84));
  page->menuBorderView->setBackgroundColor(ui::Color::white());
  page->ruleBtn = std::make_shared<ui::Button>(ui::Rect(0, 0, 110, 42));
  page->ruleBtn->setTitle("游戏规则", ui::ControlStateNormal);
  page->ruleBtn->addTarget(page, &GameCenterController::onDidTouchRule, ui::ControlEventTouchUpInside);
  page->buinessBtn = std::make_shared<ui::Button>(ui::Rect(0, 42, 110, 42));
  page->buinessBtn->setTitle("商家加入", ui::ControlStateNormal);
  page->buinessBtn->addTarget(page, &GameCenterController::onDidTouchBuiness, ui::ControlEventTouchUpInside);
  for (const auto& button : {page->ruleBtn, page->buinessBtn}) {
    button->titleLabel().setFont(ui::Font::systemFont(15));
    button->setTitleColor(ui::Color::rgb255(51, 51, 51), ui::ControlStateNormal);
    page->menuBorderView->addSubview(button);
  }
  page->menuView->addSubview(page->menuBorderView);
  // The menu is not put into the root here. showMenu adds it to the page's view on the first
  // opening, so until then the outlet alone owns it.
  page->menuView->setHidden(true);
  // The order of adding sets the stacking: content lowest, the header above it, the tap layer on
  // top.
  root->addSubview(page->contentView);
  root->addSubview(header);
  root->addSubview(page->menuBGView);
  return {root};
}

// Rounds down to a full second, so 1700.9 is reported as 1700.
int64_t gameWholeSeconds() { return static_cast<int64_t>(std::floor(foundation::Clock::current().now())); }

}  // namespace

// Registrations made with this page as the observer end here, before its address can be reused.
GameCenterController::~GameCenterController() { foundation::NotificationCenter::defaultCenter().removeObserver(this); }

// Looks for the form's own host first, then the maker's host, then falls back to an empty string.
// A form host that is set but empty still counts as set. Host and path are joined with nothing
// between them, so the host has to bring its own closing slash.
std::string GameCenterController::merchantFormUrl() {
  auto& config = ConfigService::sharedInstance();
  const std::string host = config.value("kMerchantFormHost").value_or(config.value("kMakerHost").value_or(""));
  return host + kMerchantForm;
}

// Here an empty setting counts as missing, unlike in merchantFormUrl, and the address is then
// built on the maker's host. That host also needs its closing slash.
std::string GameCenterController::gamePortalUrl() {
  auto& config = ConfigService::sharedInstance();
  if (auto portal = config.value("kGamePortalUrl"); portal && !portal->empty()) return *portal;
  return config.value("kMakerHost").value_or("") + "games/index.html";
}

void GameCenterController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  isShowMenu_ = false;
  if (menuBorderView) {
    menuBorderView->layer().cornerRadius = 5;
    menuBorderView->layer().borderWidth = 0.5;
    menuBorderView->layer().borderColor = ui::Color::rgb255(224, 224, 224);
    menuBorderView->setClipsToBounds(true);
  }
  if (topChangeView) {
    topChangeView->layer().cornerRadius = 14;
    topChangeView->layer().borderWidth = 1;
    topChangeView->layer().borderColor = ui::Color::white();
    topChangeView->setClipsToBounds(true);
  }
  if (menuBGView) {
    menuBGView->setHidden(true);
    // The layer's tap uses the same toggle as the menu button. Since the layer is visible only
    // while the menu is open, a tap on it closes the menu.
    menuTap_ = std::make_shared<ui::TapGestureRecognizer>();
    menuTap_->addTarget(this, &GameCenterController::showMenu);
    menuBGView->addGestureRecognizer(menuTap_);
  }
  // A weak capture, so that the observer does not keep the page alive; the page is looked up
  // afresh for each notification.
  std::weak_ptr<GameCenterController> weak = sharedAs<GameCenterController>();
  auto& center = foundation::NotificationCenter::defaultCenter();
  center.addObserver(
      notifications::kShakeEndNotification,
      [weak](const foundation::Notification&) {
        if (auto self = weak.lock()) self->shake();
      },
      this);
  observePushedOffForAvatar(*this, &GameCenterController::setupUserAvatar);
  // Reads switchValue_, so a preset has to be set before the view loads; setting it afterwards
  // does not reach the shake view.
  chnageView();
  // Raised only after chnageView has run, so a caller that sees true can hand over presets through
  // reloadGameCenterView.
  isLoadView_ = true;
  if (addBUtton) addBUtton->setHidden(true);
}

// The first successful call creates the shake view, loads the preset and reports the visit. Later
// calls just bring the existing view to the front: they neither reload it nor report again.
void GameCenterController::chnageView() {
  if (gameShakeView_) {
    if (contentView) contentView->bringSubviewToFront(gameShakeView_.get());
    return;
  }
  gameShakeView_ = GameShakeView::loadFromNib();
  if (!gameShakeView_) return;
  if (contentView) {
    // The frame is taken from the content area's bounds, not its frame, since the shake view is
    // placed in that area's own coordinates; the mask keeps it filling the area on a resize.
    gameShakeView_->setFrame(contentView->bounds());
    gameShakeView_->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
    contentView->addSubview(gameShakeView_);
  }
  gameChannel_ = switchValue_.value_or("");
  gameShakeView_->load(switchValue_);
  StatisticsService::sharedInstance().actionNavClick("GameCenterController", kPageName, gameWholeSeconds(), kPageName);
}

// Leaves switchValue_ alone. Before the shake view exists this merely records the channel, and
// chnageView later overwrites that record from switchValue_.
void GameCenterController::reloadGameCenterView(const std::optional<std::string>& preset) {
  gameChannel_ = preset.value_or("");
  if (gameShakeView_) gameShakeView_->load(preset);
}

void GameCenterController::viewWillAppear(bool animated) {
  BaseViewController::viewWillAppear(animated);
  // The page draws its own header, so the shared navigation bar is hidden while it shows;
  // viewWillDisappear brings it back for the next screen.
  if (auto* nav = navigationController()) nav->setNavigationBarHidden(true, animated);
  setEdgesForExtendedLayout(ui::RectEdgeNone);
  setExtendedLayoutIncludesOpaqueBars(false);
  setModalPresentationCapturesStatusBarAppearance(false);
  ui::Application::sharedApplication().setStatusBarStyle(ui::StatusBarStyle::LightContent);
  setupUserAvatar();
  isCanShake_ = true;
  // A CycleNoticeView listens for this and restarts its scroll when the page comes back.
  foundation::NotificationCenter::defaultCenter().post(notifications::kAddCycNoticeNotification);
}

void GameCenterController::viewWillDisappear(bool animated) {
  BaseViewController::viewWillDisappear(animated);
  if (auto* nav = navigationController()) nav->setNavigationBarHidden(false, animated);
  ui::Application::sharedApplication().setStatusBarHidden(false);
  // From here until the next appearance shakes are ignored, even though the observer stays
  // registered for the page's whole life.
  isCanShake_ = false;
}

void GameCenterController::motionEnded(ui::EventSubtype motion, const ui::Event& event) {
  // Handled here, so the window does not post the shake again: one shake, one draw.
  if (event.type == ui::EventType::Motion && motion == ui::EventSubtype::MotionShake) {
    shake();
    return;
  }
  BaseViewController::motionEnded(motion, event);
}

// Both shake sources end here, so the on-screen check is made once for the two of them.
void GameCenterController::shake() {
  if (isCanShake_ && gameShakeView_) gameShakeView_->startShakeAnimation();
}

void GameCenterController::setupUserAvatar() {
  if (avatarBtn) showUserAvatar(*avatarBtn, ui::Color::white());
}

// A toggle: the flag is flipped first and the rest brings the views into line with it. Closing
// also disables the two entries and hides the tap layer, so the page underneath receives touches
// again.
void GameCenterController::showMenu(ui::Control*) {
  isShowMenu_ = !isShowMenu_;
  if (!menuView) return;
  if (!isShowMenu_) {
    menuView->setHidden(true);
    if (ruleBtn) ruleBtn->setEnabled(false);
    if (buinessBtn) buinessBtn->setEnabled(false);
    if (menuBGView) menuBGView->setHidden(true);
    if (auto* parent = menuView->superview()) parent->sendSubviewToBack(menuView.get());
    return;
  }
  // Done once. The menu keeps its built size of 110 by 84 and moves to (9, 56), so its top 8
  // points overlap the 64-point header.
  if (!menuAdded_) {
    menuAdded_ = true;
    const ui::Rect f = menuView->frame();
    menuView->setFrame(ui::Rect(kMenuLeft, kMenuTop, f.width(), f.height()));
    view()->addSubview(menuView);
  }
  menuView->setHidden(false);
  if (ruleBtn) ruleBtn->setEnabled(true);
  if (buinessBtn) buinessBtn->setEnabled(true);
  // The tap layer is raised before the menu. In the reverse order it would lie over the entries
  // and take their taps, closing the menu instead.
  if (menuBGView) {
    menuBGView->setHidden(false);
    view()->bringSubviewToFront(menuBGView.get());
  }
  view()->bringSubviewToFront(menuView.get());
}

void GameCenterController::onDidTouchRule(ui::Control*) {
  // Closes the menu, because an entry can be tapped only while it is open. Called with the menu
  // closed, this would open it.
  showMenu();
  auto rules = screenFromInterfaceFile<SingleWebController>();
  auto* nav = navigationController();
  if (!rules || !nav) return;
  rules->setCatid("911");
  rules->setSingleId("142");
  nav->pushViewController(rules, true);
}

void GameCenterController::onDidTouchBuiness(ui::Control*) {
  showMenu();
  auto web = screenFromInterfaceFile<WebController>();
  auto* nav = navigationController();
  if (!web || !nav) return;
  web->setTitStr("商家加入");
  // The form's path already carries a query string, so the extra parameter is joined with "&"
  // rather than "?".
  web->setUrl(merchantFormUrl() + "&tmp=" + std::to_string(NetService::getNowDate()));
  nav->pushViewController(web, true);
}

void GameCenterController::moreGame(ui::Control*) {
  auto web = screenFromInterfaceFile<WebController>();
  auto* nav = navigationController();
  if (!web || !nav) return;
  web->setTitStr(kMoreGames);
  web->setUrl(gamePortalUrl());
  nav->pushViewController(web, true);
  // Reported after the push, so a tap that could not open the page is not counted.
  StatisticsService::sharedInstance().actionNavClick("GameCenterController", kMoreGames, gameWholeSeconds(),
                                                     kMoreGames);
}

void GameCenterController::onDidiTouchAvatar(ui::Control*) { pushUserCenter(navigationController()); }

// Makes the page known in three places: the builder for its interface file, the screen factory,
// and the list of screens that can be opened by name with JSON inputs.
TVAPP_INTERFACE_REGISTRATIONS(GameCenterController) {
  ui::Nib::registerBuilder(GameCenterController::kInterfaceFile, buildGameCenter);
  registerScreen<GameCenterController>();
  OpenableScreens::add(GameCenterController::kInterfaceFile, R"({"switchValue":"7;;FM;;音乐广播;;1"})",
                       [](const Json& inputs, std::string&) -> ui::ViewControllerRef {
                         auto page = std::make_shared<GameCenterController>();
                         // A missing or non-string switchValue is ignored and the page opens
                         // without a preset. The value is set before the view loads, in time for
                         // chnageView to read it.
                         if (inputs.is_object() && inputs.contains("switchValue") && inputs["switchValue"].is_string())
                           page->setSwitchValue(inputs["switchValue"].get<std::string>());
                         return page;
                       });
}
