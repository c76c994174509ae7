/*
 * Runs the page of one event room, where a shake starts a draw. viewDidLoad sets up the draw, the
 * code entry, the layout and the user row, and then fetches the room, whose reply fills the labels
 * and opens the code entry if the room is locked. A shake counts while the page is in front, the
 * room is loaded and a locked room's code has been accepted. That code is then sent along with
 * each draw. The room id has to be set before the view loads, because the code entry gets its copy
 * there.
 */
#include "view/store/GameRoomController.h"

#include "lib/DataCenter/DeviceResolution.h"
#include "lib/DataCenter/NotificationNames.h"
#include "lib/DataCenter/ResponseModel.h"
#include "lib/DataCenter/class/netService/FunService.h"
#include "lib/DataCenter/class/userService/SingleUserService.h"
#include "lib/DataCenter/class/userService/UserInfo.h"
#include "lib/DataCenter/class/userService/UserService.h"
#include "lib/DataCenter/models/store/MymoneyModel.h"
#include "view/common/AlertTool.h"
#include "view/common/OpenableScreens.h"
#include "view/common/ScreenFactory.h"
#include "view/common/ScreenNames.h"
#include "view/common/ScreenRegistration.h"
#include "view/common/SingleWebController.h"
#include "view/store/PrizeCenerController.h"
#include "view/store/StoreCenterController.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Text.h"
#include "platform/ui/AttributedString.h"
#include "platform/ui/Image.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Nib.h"
#include "platform/ui/Screen.h"

#include <cmath>

namespace {

constexpr double kRoomNoticeHeight = 30;
constexpr double kRoomTopBar = 64;
constexpr double kRoomLinkHeight = 26;
constexpr double kRoomLinkWidth = 90;
constexpr double kRoomSuccessDelay = 0.3;

// Gives the three bottom links their common look. The frame carries just the size; layoutRoom sets
// the place, and the caller adds the title's action.
std::shared_ptr<ui::Button> roomLink(const std::string& title) {
  auto button = std::make_shared<ui::Button>(ui::Rect(0, 0, kRoomLinkWidth, kRoomLinkHeight));
  button->setTitle(title, ui::ControlStateNormal);
  button->titleLabel().setFont(ui::Font::systemFont(13));
  button->setTitleColor(ui::Color::rgb255(85, 85, 85), ui::ControlStateNormal);
  button->setBackgroundColor(ui::Color::white());
  return button;
}

// The interface file: the notice strip, the user row, the room's name and cost, the shake area and
// the three links at the bottom.
ui::Nib::Objects buildGameRoom(ui::Responder* owner) {
  const ui::Rect screen = ui::Screen::mainBounds();
  const double w = screen.width();
  auto root = std::make_shared<ui::View>(ui::Rect(0, 0, w, screen.height() - kRoomTopBar));
  root->setBackgroundColor(ui::Color::rgb255(246, 246, 246));
  // With an owner of another kind there are no outlets to fill, so the bare background is
  // returned.
  auto page = dynamic_cast<GameRoomController*>(owner);
  if (!page) return {root};
  page->gameNoticeView = std::make_shared<ui::View>(ui::Rect(0, 0, w, kRoomNoticeHeight));
  page->gameNoticeView->setBackgroundColor(ui::Color::white());
  // Starting at 10 with a width of kTickerLeft - 15, the caption ends 5 points before kTickerLeft.
  auto noticeTitle = std::make_shared<ui::Label>(ui::Rect(10, 0, ShakeDraw::kTickerLeft - 15, kRoomNoticeHeight));
  noticeTitle->setText("房间公告：");
  noticeTitle->setFont(ui::Font::boldSystemFont(14));
  noticeTitle->setTextColor(ui::Color::rgb255(0, 66, 162));
  page->gameNoticeView->addSubview(noticeTitle);
  page->avatarBtn = std::make_shared<ui::Button>(ui::Rect(15, 40, 50, 50));
  page->avatarBtn->addTarget(page, &GameRoomController::onDidTouchAvatar, ui::ControlEventTouchUpInside);
  page->usernameLabel = std::make_shared<ui::Label>(ui::Rect(75, 42, w - 90, 22));
  page->usernameLabel->setFont(ui::Font::systemFont(16));
  page->usernameLabel->setTextColor(ui::Color::rgb255(51, 51, 51));
  page->fumGoldLabel = std::make_shared<ui::Label>(ui::Rect(75, 66, w - 90, 22));
  page->fumGoldLabel->setTextColor(ui::Color::rgb255(225, 18, 0));
  page->fumGoldLabel->setFont(ui::Font::systemFont(17));
  page->roomName = std::make_shared<ui::Label>(ui::Rect(15, 100, w - 30, 26));
  page->roomName->setTextAlignment(ui::TextAlignment::Center);
  page->costLabel = std::make_shared<ui::Label>(ui::Rect(15, 128, w - 30, 20));
  page->costLabel->setTextAlignment(ui::TextAlignment::Center);
  page->costLabel->setFont(ui::Font::systemFont(16));
  page->costLabel->setTextColor(ui::Color::rgb255(115, 115, 115));
  // The text for a free room. It stays unless refreshView finds a price above zero.
  page->costLabel->setText("免费摇奖");
  // Made without a frame; layoutRoom sizes it once the measures for the screen are chosen.
  page->animationView = std::make_shared<ui::View>();
  page->storeBtn = roomLink("Zolla掌柜");
  page->storeBtn->addTarget(page, &GameRoomController::store, ui::ControlEventTouchUpInside);
  page->userPrizeBtn = roomLink("我的奖品");
  page->userPrizeBtn->addTarget(page, &GameRoomController::userPrize, ui::ControlEventTouchUpInside);
  page->ruleBtn = roomLink("房间规则");
  page->ruleBtn->addTarget(page, &GameRoomController::rule, ui::ControlEventTouchUpInside);
  for (ui::ViewRef v : std::initializer_list<ui::ViewRef>{
           page->gameNoticeView, page->avatarBtn, page->usernameLabel, page->fumGoldLabel, page->roomName,
           page->costLabel, page->animationView, page->storeBtn, page->userPrizeBtn, page->ruleBtn})
    root->addSubview(v);
  return {root};
}

}  // namespace

GameRoomController::~GameRoomController() {
  // The shake observer was filed under this pointer in viewDidLoad.
  foundation::NotificationCenter::defaultCenter().removeObserver(this);
  // A room left while its code entry is up takes the entry with it.
  if (gameInputCodeView_ && gameInputCodeView_->isShowing()) gameInputCodeView_->dismiss();
}

// The order matters: the code entry must exist before the room's reply can show it, and the
// measures must be chosen before layoutRoom reads them. The request goes last, when the labels it
// will fill are in place.
void GameRoomController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  // Taken before any other set-up, so the draw gets the moment of entry in whole seconds: 1000.9
  // becomes 1000.
  const auto intoTime = static_cast<int64_t>(std::floor(foundation::Clock::current().now()));
  setTitle("Tivvel");
  auto self = sharedAs<GameRoomController>();
  std::weak_ptr<GameRoomController> weak = self;
  // One of two ways in for a shake; the other is motionEnded. The weak capture keeps the
  // notification centre from holding the page.
  foundation::NotificationCenter::defaultCenter().addObserver(
      notifications::kShakeEndNotification,
      [weak](const foundation::Notification&) {
        if (auto page = weak.lock()) page->shake();
      },
      this);
  // The pointer shares the page's own reference count and merely points at its host part. Building
  // a shared_ptr from this alone would start a second count and delete the page twice.
  draw_ = ShakeDraw::make({kAction, "GameRoomController", false}, std::shared_ptr<ShakeDrawHost>(self, this), intoTime);
  gameInputCodeView_ = GameInputCodeView::loadFromNib();
  if (gameInputCodeView_) {
    gameInputCodeView_->setRoomid(roomId_);
    // The same sharing lets the entry's weak delegate expire together with the page.
    gameInputCodeView_->setDelegate(std::shared_ptr<GameInputCodeDelegate>(self, this));
  }
  // Small screens get a smaller shake area and tighter gaps. Values other than 1 and 2 keep the
  // measures the members start with, and 2 leaves the gap under the cost line as it was.
  const unsigned resolution = DeviceResolution::currentResolution();
  if (resolution == 1) {
    animationViewHeightConstraint = animationViewWidthConstraint = 170;
    roomNameLableTopConstraint = -20;
    roomNameLableBottomConstraint = 5;
    ruleBtnBottomConstraint = 5;
  } else if (resolution == 2) {
    animationViewHeightConstraint = animationViewWidthConstraint = 200;
    roomNameLableTopConstraint = -10;
    ruleBtnBottomConstraint = 20;
  }
  layoutRoom();
  draw_->placeAnimation(animationView.get(), 170);
  cycleNoticeView_ = ShakeDraw::placeTicker(gameNoticeView.get());
  for (auto* link : {storeBtn.get(), userPrizeBtn.get()}) {
    if (!link) continue;
    link->layer().borderWidth = 0.5;
    link->layer().borderColor = ui::Color::rgb255(236, 138, 139);
  }
  if (ruleBtn) {
    ruleBtn->layer().borderWidth = 0.5;
    ruleBtn->layer().borderColor = ui::Color::rgb255(153, 169, 209);
  }
  for (auto* link : {storeBtn.get(), userPrizeBtn.get(), ruleBtn.get()}) {
    if (!link) continue;
    // Half of the links' height of 26, which makes their ends round.
    link->layer().cornerRadius = 13;
    link->setClipsToBounds(true);
  }
  if (avatarBtn) {
    // Half the height turns the 50-point square into a circle.
    avatarBtn->layer().cornerRadius = avatarBtn->frame().height() / 2;
    avatarBtn->setClipsToBounds(true);
    avatarBtn->layer().borderWidth = 0.5;
    avatarBtn->layer().borderColor = ui::Color::white();
  }
  // The user.
  auto user = UserService::sharedInstance().userInfo();
  // Without a user or an avatar the address is empty, and the default head is handed over as the
  // stand-by picture.
  if (avatarBtn)
    avatarBtn->setBackgroundImageWithUrl(user ? user->avatar.value_or("") : std::string(), ui::ControlStateNormal,
                                         ui::Image::named("uc_default_head"));
  if (usernameLabel) usernameLabel->setText(user ? user->username.value_or("") : std::string());
  refreshGold();
  loadRoomInfo();
}

// Places the column from top to bottom and the links from the bottom up. With the measures for
// resolution 1 the name is at 100 - 20 = 80, the cost at 108 and the shake area at 108 + 20 + 5 =
// 133.
void GameRoomController::layoutRoom() {
  const double w = ui::Screen::mainBounds().width();
  const double h = view() ? view()->frame().height() : ui::Screen::mainBounds().height() - kRoomTopBar;
  double y = 100 + roomNameLableTopConstraint;
  if (roomName) roomName->setFrame(ui::Rect(15, y, w - 30, 26));
  y += 28;
  if (costLabel) costLabel->setFrame(ui::Rect(15, y, w - 30, 20));
  y += 20 + roomNameLableBottomConstraint;
  if (animationView)
    animationView->setFrame(ui::Rect((w - animationViewWidthConstraint) / 2, y, animationViewWidthConstraint,
                                     animationViewHeightConstraint));
  const double linkTop = h - ruleBtnBottomConstraint - kRoomLinkHeight;
  // The space left by the links is split into four equal gaps. At a width of 320 that is (320 -
  // 270) / 4 = 12.5, so the links start at 12.5, 115 and 217.5.
  const double gap = (w - 3 * kRoomLinkWidth) / 4;
  double x = gap;
  for (auto* link : {storeBtn.get(), userPrizeBtn.get(), ruleBtn.get()}) {
    if (link) link->setFrame(ui::Rect(x, linkTop, kRoomLinkWidth, kRoomLinkHeight));
    // Moves on for a missing link too, so the others keep their places.
    x += kRoomLinkWidth + gap;
  }
}

// Fetches the room and decides whether the page can stay. A refusal or an unreadable room is said
// in an alert whose closing leaves the page, while a failed request is only said.
void GameRoomController::loadRoomInfo() {
  AlertTool::showHUD(std::nullopt);
  std::weak_ptr<GameRoomController> weak = sharedAs<GameRoomController>();
  FunService::sharedInstance().modelRequestWithInfo(
      {{"dosubmit", 1}, {"roomid", roomId_}}, kInfoAction, "POST", modelClass<GameRoomInfo>(),
      [weak](const ResponseModel& reply) {
        // Done before the page is looked up, so the waiting sign goes away even if the page has
        // been left meanwhile.
        AlertTool::dismissHUD();
        auto self = weak.lock();
        if (!self) return;
        if (reply.code() == 0) {
          self->gameRoomInfo_ = reply.model<GameRoomInfo>();
          if (!self->gameRoomInfo_) {
            // A room that cannot be read is no room to shake in: said, and the page goes as for a
            // refusal.
            AlertTool::showMessage(reply.refusalText(), std::shared_ptr<ui::AlertViewDelegate>(self, self.get()));
            return;
          }
          // "1" marks a room that needs a code. The labels are still filled below, behind the
          // entry, but shake holds back until the code is accepted.
          if (self->gameRoomInfo_->fc_isauth.value_or("") == "1" && self->gameInputCodeView_)
            self->gameInputCodeView_->show();
          self->refreshView();
        } else if (!SingleUserService::isPushedOff(reply.code())) {
          // Replies for which isPushedOff is true are passed over: they bring no message here and
          // do not leave the page.
          AlertTool::showMessage(reply.refusalText(), std::shared_ptr<ui::AlertViewDelegate>(self, self.get()));
        }
      },
      [](const std::string& error) {
        AlertTool::dismissHUD();
        // No delegate is passed, so closing this message keeps the page open. gameRoomInfo_ stays
        // empty, and with it shakes and the rules link do nothing.
        AlertTool::showMessage(error);
      });
}

// Reached from the alerts of loadRoomInfo that carry this page as delegate; whichever button
// closes them, the page goes back.
void GameRoomController::alertViewDidDismissWithButtonIndex(ui::AlertView&, int64_t) { backBtnPre(nullptr); }

void GameRoomController::refreshView() {
  if (!gameRoomInfo_) return;
  const std::string prefix = "活动房间：";
  if (roomName) {
    ui::AttributedString name(prefix + gameRoomInfo_->fc_name.value_or(""));
    // Text ranges count UTF-16 units, not bytes. The prefix is 5 units though 15 bytes in UTF-8,
    // so with the name "ABC" the grey part is 0 to 5 and the blue part the 3 units after it.
    const size_t head = foundation::utf16Length(prefix);
    name.addFont(ui::Font::systemFont(14), 0, head);
    name.addColor(ui::Color::rgb255(160, 160, 160), 0, head);
    name.addFont(ui::Font::boldSystemFont(18), head, name.length() - head);
    name.addColor(ui::Color::rgb255(0, 66, 162), head, name.length() - head);
    roomName->setAttributedText(name);
  }
  const std::string pay = gameRoomInfo_->fc_ispay.value_or("");
  // A missing, zero or unreadable price leaves the text for a free room standing.
  if (costLabel && foundation::integerValue(pay) > 0) {
    ui::AttributedString cost(pay + "个小Pemmo/每次");
    // The figures are red and the rest grey. For "20" the whole text has 12 units: the first 2 are
    // coloured red and the other 10 grey.
    const size_t figures = foundation::utf16Length(pay);
    cost.addFont(ui::Font::systemFont(16), 0, cost.length());
    cost.addColor(ui::Color::rgb255(225, 18, 0), 0, figures);
    cost.addColor(ui::Color::rgb255(115, 115, 115), figures, cost.length() - figures);
    costLabel->setAttributedText(cost);
  }
  // The notices are loaded after the room has been read, so a refused room asks for none.
  if (cycleNoticeView_) cycleNoticeView_->loadWithRoom(roomId_);
}

// Shows the balance with large figures and a small unit. Without an account the text is "0 个": 3
// units, of which 1 is large and the closing 2, the space and the unit, are small.
void GameRoomController::refreshGold() {
  std::string text = "0 个";
  if (auto account = MymoneyModel::current(UserService::sharedInstance()))
    text = foundation::countText(account->fum_gold.value_or("")) + " 个";
  const size_t length = foundation::utf16Length(text);
  // The lengths are unsigned, so length - 2 must not be reached with a shorter text. A length of
  // exactly 2 means there are no figures, and the label keeps what it had.
  if (length <= 2 || !fumGoldLabel) return;
  ui::AttributedString gold(text);
  gold.addFont(ui::Font::systemFont(17), 0, length - 2);
  gold.addFont(ui::Font::systemFont(14), length - 2, 2);
  fumGoldLabel->setAttributedText(gold);
}

void GameRoomController::viewWillAppear(bool animated) {
  BaseViewController::viewWillAppear(animated);
  // Set on each appearance, so shakes count again after a pushed screen is closed.
  isCanShake_ = true;
}

void GameRoomController::viewWillDisappear(bool animated) {
  BaseViewController::viewWillDisappear(animated);
  // The notification still arrives while another screen covers the room; this flag is what makes
  // shake ignore it.
  isCanShake_ = false;
}

void GameRoomController::motionEnded(ui::EventSubtype motion, const ui::Event& event) {
  // Handled here, so the window does not post the shake again: one shake, one draw.
  if (event.type == ui::EventType::Motion && motion == ui::EventSubtype::MotionShake) {
    shake();
    return;
  }
  BaseViewController::motionEnded(motion, event);
}

void GameRoomController::shake() {
  // A covered room takes no shakes: a draw there costs the user's currency.
  if (!isCanShake_ || !gameRoomInfo_) return;
  // isInputPassword_ turns true in onCheckCodeSuccess, so a locked room takes no shake while its
  // code entry is open.
  if (gameRoomInfo_->fc_isauth.value_or("") == "1" && !isInputPassword_) return;
  startShakeAnimation();
}

// The room id goes out as a number here, while the room request and the code check send it as
// text. The password is left out until a code has been accepted, so an open room's draw carries
// none.
Json GameRoomController::shakeDrawParameters() const {
  Json params = {{"dosubmit", 1}, {"roomid", foundation::integerValue(roomId_)}};
  if (code_) params["password"] = *code_;
  return params;
}

// Unlocks shaking and keeps the code, since each later draw of this page has to send it again.
void GameRoomController::onCheckCodeSuccess(const std::string& code) {
  isInputPassword_ = true;
  code_ = code;
  // The delayed block captures nothing of the page, so it can run after the page has gone.
  foundation::RunLoop::main().performAfter(kRoomSuccessDelay, [] { AlertTool::showSuccessHUD("验证成功"); });
}

// The entry has already closed itself by now; without a code a locked room is of no use, so the
// page goes back.
void GameRoomController::onCancelCheck() { backBtnPre(nullptr); }

void GameRoomController::onDidTouchAvatar(ui::Control*) {
  // Looked up by name, not by class. If nothing comes back, the tap does nothing.
  auto centre = screenNamed(screen_names::kUserCenter);
  if (auto* nav = navigationController(); nav && centre) nav->pushViewController(centre, true);
}

void GameRoomController::store(ui::Control*) {
  auto centre = screenFromInterfaceFile<StoreCenterController>();
  if (auto* nav = navigationController(); nav && centre) nav->pushViewController(centre, true);
}

void GameRoomController::userPrize(ui::Control*) {
  // Built directly instead of from an interface file, so there is no empty result to check for.
  if (auto* nav = navigationController()) nav->pushViewController(std::make_shared<PrizeCenerController>(), true);
}

void GameRoomController::rule(ui::Control*) {
  auto rules = screenFromInterfaceFile<SingleWebController>();
  auto* nav = navigationController();
  // The rules came with the room's data, so there is nothing to show before that has loaded.
  if (!rules || !nav || !gameRoomInfo_) return;
  rules->setTitStr("房间规则");
  // Title and content are set before the push, so the screen has them when it loads its view.
  rules->setContent(gameRoomInfo_->fc_info.value_or(""));
  nav->pushViewController(rules, true);
}

TVAPP_INTERFACE_REGISTRATIONS(GameRoomController) {
  ui::Nib::registerBuilder(GameRoomController::kInterfaceFile, buildGameRoom);
  registerScreen<GameRoomController>();
  // Makes the room openable by name with JSON inputs; the string is a sample of them.
  OpenableScreens::add(GameRoomController::kInterfaceFile, R"({"roomId":"12"})",
                       [](const Json& inputs, std::string& problem) -> ui::ViewControllerRef {
                         // The type is checked before get, which throws on a mismatch:
                         // {"roomId":"12"} opens a room, while {"roomId":12} is refused with the
                         // message below.
                         if (!inputs.is_object() || !inputs.contains("roomId") || !inputs["roomId"].is_string()) {
                           problem = "GameRoomController needs a roomId";
                           return nullptr;
                         }
                         auto room = std::make_shared<GameRoomController>();
                         // Must happen before the view loads, as viewDidLoad hands the id to the
                         // code entry and requests the room with it.
                         room->setRoomId(inputs["roomId"].get<std::string>());
                         return room;
                       });
}
