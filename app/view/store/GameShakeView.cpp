/*
 * Builds the channel shake page in code and runs it from the channel the user picks. Waking from
 * the nib adds the chooser, the draw and the first layout, and `load` has to come after that
 * because it uses the draw. Picking a channel sets `channelModel_`, which the host methods then
 * report as the draw's target, request parameters and record channel. Failures of the chooser and
 * of the ticker go through one kind of sink, backed by a set of sentences already shown.
 */
#include "view/store/GameShakeView.h"

#include "lib/DataCenter/DeviceResolution.h"
#include "view/common/AlertTool.h"
#include "view/common/ViewTool.h"

#include "platform/foundation/Clock.h"
#include "platform/ui/Image.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Nib.h"
#include "platform/ui/Screen.h"

#include <cmath>

namespace {

constexpr double kShakeNoticeHeight = 30;
constexpr double kShakeChannelRowTop = 42;
constexpr double kShakeChannelPanelHeight = 70;

std::shared_ptr<ui::View> channelPanel(double width, const std::string& heading, const std::string& line) {
  auto panel = std::make_shared<ui::View>(ui::Rect(0, 0, width, kShakeChannelPanelHeight));
  auto title = std::make_shared<ui::Label>(ui::Rect(0, 8, width, 24));
  title->setText(heading);
  title->setFont(ui::Font::boldSystemFont(17));
  title->setTextAlignment(ui::TextAlignment::Center);
  title->setTextColor(ui::Color::white());
  auto text = std::make_shared<ui::Label>(ui::Rect(0, 36, width, 20));
  text->setText(line);
  text->setFont(ui::Font::systemFont(14));
  text->setTextAlignment(ui::TextAlignment::Center);
  text->setTextColor(ui::Color::white(1, 0.8));
  panel->addSubview(title);
  panel->addSubview(text);
  return panel;
}

// The interface file: the notice strip, the channel button, the shake area and the channel panel
// area, on the game's red background.
ui::Nib::Objects buildGameShakeView(ui::Responder*) {
  const ui::Rect screen = ui::Screen::mainBounds();
  const double w = screen.width();
  auto view = std::make_shared<GameShakeView>(ui::Rect(0, 0, w, screen.height() - 64));
  view->setBackgroundColor(ui::Color::rgb255(200, 36, 40));
  view->gameNoticeView = std::make_shared<ui::View>(ui::Rect(0, 0, w, kShakeNoticeHeight));
  view->gameNoticeView->setBackgroundColor(ui::Color::white());
  // Starting at 10 and `kTickerLeft - 15` wide, the heading ends 5 points short of `kTickerLeft`.
  auto noticeTitle = std::make_shared<ui::Label>(ui::Rect(10, 0, ShakeDraw::kTickerLeft - 15, kShakeNoticeHeight));
  noticeTitle->setText("中奖公告：");
  noticeTitle->setFont(ui::Font::boldSystemFont(14));
  noticeTitle->setTextColor(ui::Color::rgb255(211, 38, 43));
  view->gameNoticeView->addSubview(noticeTitle);

  view->channelBtn = std::make_shared<ui::Button>(ui::Rect((w - 180) / 2, kShakeChannelRowTop, 180, 32));
  view->channelBtn->layer().cornerRadius = 16;
  view->channelBtn->layer().borderWidth = 1;
  view->channelBtn->layer().borderColor = ui::Color::white();
  view->currentChannel = std::make_shared<ui::Label>(ui::Rect(0, 0, 150, 32));
  view->currentChannel->setFont(ui::Font::systemFont(16));
  view->currentChannel->setTextAlignment(ui::TextAlignment::Center);
  view->currentChannel->setTextColor(ui::Color::white());
  view->toggleImageView = std::make_shared<ui::ImageView>(ui::Rect(152, 10, 12, 12));
  view->channelBtn->addSubview(view->currentChannel);
  view->channelBtn->addSubview(view->toggleImageView);
  view->channelBtn->addTarget(view.get(), &GameShakeView::showChannel, ui::ControlEventTouchUpInside);

  // A light disc under the red phone, which would not show on the red page.
  view->animationView = std::make_shared<ui::View>();
  view->animationView->setBackgroundColor(ui::Color::white(1, 0.92));
  // This area and the animation view have no frame yet; `layoutShakeArea` sets both once the sizes
  // for the device are chosen.
  view->channelNoticeView = std::make_shared<ui::View>();
  // The panels are only created here. `awakeFromNib` puts `noChooseView` into the notice area, and
  // `onDidTouchChannel` adds the TV or radio panel when it is first needed.
  view->tvChannelView = channelPanel(w - 40, "电视频道", "边看电视边摇一摇，好礼等你拿");
  view->fmChannelView = channelPanel(w - 40, "广播频道", "边听广播边摇一摇，好礼等你拿");
  view->noChooseView = channelPanel(w - 40, "还没有选择频道", "点击上方按钮选择频道");
  for (ui::ViewRef v : std::initializer_list<ui::ViewRef>{view->gameNoticeView, view->channelBtn, view->animationView,
                                                          view->channelNoticeView})
    view->addSubview(v);
  return {view};
}

}  // namespace

std::shared_ptr<GameShakeView> GameShakeView::loadFromNib() {
  return ui::Nib::loadFirst<GameShakeView>(kInterfaceFile);
}

void GameShakeView::awakeFromNib() {
  ui::View::awakeFromNib();
  // Rounded down to a whole number, so 12.9 gives 12, and taken once on waking; the draw gets this
  // one value.
  const auto intoTime = static_cast<int64_t>(std::floor(foundation::Clock::current().now()));
  gameChannelView_ = GameChannelView::loadFromNib();
  auto self = sharedAs<GameShakeView>();
  if (gameChannelView_) {
    // The aliasing constructor of `std::shared_ptr` gives a pointer to the delegate interface that
    // shares this view's ownership count, so the same object never gets a second, independent
    // count.
    gameChannelView_->setDelegate(std::shared_ptr<GameChannelDelegate>(self, this));
    gameChannelView_->setFailureSink(openingFailureSink());
  }
  draw_ = ShakeDraw::make({kAction, "GameShakeView", true}, std::shared_ptr<ShakeDrawHost>(self, this), intoTime);
  // Sizes are chosen before `layoutShakeArea` reads them. Case 1 gets a 180 disc with margins of
  // 20, case 2 a 200 disc with the default margins, and other values keep the header's 220, 30 and
  // 40.
  switch (DeviceResolution::currentResolution()) {
    case 1:
      animationViewHeightConstraint = animationViewWidthConstraint = 180;
      animationViewTopConstraint = 20;
      channelNoticeViewBottomConstraint = 20;
      break;
    case 2: animationViewHeightConstraint = animationViewWidthConstraint = 200; break;
    default: break;
  }
  layoutShakeArea();
  const double screenWidth = ui::Screen::mainBounds().width();
  if (noChooseView && channelNoticeView) {
    const ui::Rect f = noChooseView->frame();
    // Centred on the screen: on a 320 wide screen the panel is 280 wide and starts at 20.
    noChooseView->setFrame(ui::Rect((screenWidth - f.width()) / 2, 0, f.width(), f.height()));
    channelNoticeView->addSubview(noChooseView);
  }
  if (currentChannel) currentChannel->setText("请选择");
  if (toggleImageView) toggleImageView->setImage(ui::Image::named("game_channel_down"));
}

void GameShakeView::layoutShakeArea() {
  const double w = frame().width();
  // The disc starts below the 32 high channel button: 42 + 32 + 30 = 104 by default, or 94 with
  // the top margin of 20.
  const double top = kShakeChannelRowTop + 32 + animationViewTopConstraint;
  if (animationView) {
    animationView->setFrame(ui::Rect((w - animationViewWidthConstraint) / 2, top, animationViewWidthConstraint,
                                     animationViewHeightConstraint));
    // Half the width makes a full circle only while width and height are equal, so the two
    // constraints must change together.
    animationView->layer().cornerRadius = animationViewWidthConstraint / 2;
    animationView->setClipsToBounds(true);
  }
  if (channelNoticeView)
    channelNoticeView->setFrame(
        ui::Rect(0, frame().height() - channelNoticeViewBottomConstraint - kShakeChannelPanelHeight, w,
                 kShakeChannelPanelHeight));
}

std::function<void(const std::string&)> GameShakeView::openingFailureSink() {
  // The sink may outlive the view, so it holds it weakly. Once the view is gone the sentence is
  // still shown, but without the check for repeats.
  std::weak_ptr<GameShakeView> weak = sharedAs<GameShakeView>();
  return [weak](const std::string& sentence) {
    if (auto self = weak.lock())
      self->sayOpeningFailure(sentence);
    else
      AlertTool::showMessage(sentence);
  };
}

void GameShakeView::sayOpeningFailure(const std::string& sentence) {
  // `insert` reports false in `second` when the sentence is already in the set, so a repeat ends
  // here. Two failures with different wording are both shown.
  if (!saidThisOpening_.insert(sentence).second) return;
  AlertTool::showMessage(sentence);
}

void GameShakeView::load(const std::optional<std::string>& preset) {
  // Cleared before any request of this opening starts, so a failure already shown last time can be
  // shown again.
  saidThisOpening_.clear();
  // The animation and the ticker are put in place on the first load only; a later call goes
  // straight to the channel choice.
  if (!prepared_) {
    prepared_ = true;
    draw_->placeAnimation(animationView.get(), 180);
    cycleNoticeView_ = ShakeDraw::placeTicker(gameNoticeView.get());
    // Set before the announcements are requested, so that a failure of that request already finds
    // the shared sink.
    cycleNoticeView_->setFailureSink(openingFailureSink());
    cycleNoticeView_->loadWithRoom(std::nullopt);
  }
  // An empty preset counts as none and opens the chooser.
  if (preset && !preset->empty())
    onDidTouchChannel(GameChannelModel::fromPreset(*preset));
  else
    showChannel();
}

void GameShakeView::showChannel(ui::Button* sender) {
  // Asked for by the person, the chooser's fetch is a new opening: its failure is said again.
  if (sender) saidThisOpening_.clear();
  if (gameChannelView_) gameChannelView_->show(false);
  if (toggleImageView) toggleImageView->setImage(ui::Image::named("game_channel_up"));
}

void GameShakeView::onDidHidden() {
  if (toggleImageView) toggleImageView->setImage(ui::Image::named("game_channel_down"));
}

void GameShakeView::onDidTouchChannel(const std::shared_ptr<GameChannelModel>& channel) {
  // A null channel changes nothing: an earlier choice and its panel stay.
  if (!channel) return;
  channelModel_ = channel;
  if (toggleImageView) toggleImageView->setImage(ui::Image::named("game_channel_down"));
  const auto& panel = channel->isRadio() ? fmChannelView : tvChannelView;
  if (panel && channelNoticeView) {
    // A panel that is already in the notice area keeps its frame and is only raised. On first use
    // it is centred, given the area's height and added.
    if (panel->superview() == channelNoticeView.get()) {
      channelNoticeView->bringSubviewToFront(panel.get());
    } else {
      const double width = panel->frame().width();
      panel->setFrame(
          ui::Rect((ui::Screen::mainBounds().width() - width) / 2, 0, width, channelNoticeView->frame().height()));
      channelNoticeView->addSubview(panel);
    }
  }
  // The prompt to choose is needed only until the first choice; later calls find it already
  // removed.
  if (noChooseView) noChooseView->removeFromSuperview();
  if (currentChannel) currentChannel->setText(channel->fc_short.value_or("") + channel->fc_name.value_or(""));
}

Json GameShakeView::shakeDrawParameters() const {
  // The channel id is an empty string while no channel is chosen or the chosen one has no id.
  return {{"channel", channelModel_ ? channelModel_->fc_id.value_or("") : ""}, {"dosubmit", 1}};
}

std::string GameShakeView::shakeDrawRecordChannel() const {
  return channelModel_ ? channelModel_->fc_id.value_or("") : "";
}

ui::NavigationController* GameShakeView::shakeDrawNavigation() const {
  auto* screen = ViewTool::viewController(this);
  // A view has no navigation controller itself, so it goes through the screen that holds it; the
  // result is null when there is no such screen.
  return screen ? screen->navigationController() : nullptr;
}

TVAPP_INTERFACE_REGISTRATIONS(GameShakeView) {
  // Registered under the same name that `loadFromNib` asks for; the two must stay equal for the
  // view to be found.
  ui::Nib::registerBuilder(GameShakeView::kInterfaceFile, buildGameShakeView);
}
