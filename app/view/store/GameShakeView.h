#pragma once

#include "lib/DataCenter/models/store/GameChannelModel.h"
#include "view/store/CycleNoticeView.h"
#include "view/store/GameChannelDelegate.h"
#include "view/store/GameChannelView.h"
#include "view/store/ShakeDraw.h"

#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>

// The game page's channel shake view: the announcement ticker, the channel button with the chosen
// channel, the shake animation and the chosen channel's panel. The user picks a TV or radio channel
// and shakes along with it; each shake runs one draw against that channel.
class GameShakeView : public ui::View, public GameChannelDelegate, public ShakeDrawHost {
 public:
  static constexpr const char* kInterfaceFile = "GameShakeView";
  static constexpr const char* kAction = "game/shake";

  using ui::View::View;
  static std::shared_ptr<GameShakeView> loadFromNib();

  void awakeFromNib() override;
  // Prepares the view once, then plays the preset channel, or opens the chooser without one.
  void load(const std::optional<std::string>& preset);
  void showChannel(ui::Button* sender = nullptr);
  void onDidTouchChannel(const std::shared_ptr<GameChannelModel>& channel) override;
  void onDidHidden() override;

  // The draw.
  void startShakeAnimation() { draw_->startShakeAnimation(); }
  void stopShakeAnimation() { draw_->stopShakeAnimation(); }
  void loadShake() { draw_->loadShake(); }
  void processGameResult() { draw_->processGameResult(); }
  void updateGold() { draw_->updateGold(); }
  void playCointone() { draw_->playCointone(); }
  const std::shared_ptr<ShakeDraw>& draw() const { return draw_; }

  // ShakeDrawHost
  bool shakeDrawHasTarget() const override { return channelModel_ != nullptr; }
  Json shakeDrawParameters() const override;
  std::string shakeDrawRecordChannel() const override;
  ui::NavigationController* shakeDrawNavigation() const override;

  const std::shared_ptr<GameChannelModel>& channelModel() const { return channelModel_; }
  const std::shared_ptr<GameChannelView>& gameChannelView() const { return gameChannelView_; }

  // From the interface file.
  std::shared_ptr<ui::Label> currentChannel;
  std::shared_ptr<ui::ImageView> toggleImageView;
  std::shared_ptr<ui::Button> channelBtn;
  std::shared_ptr<ui::View> animationView, gameNoticeView, channelNoticeView;
  std::shared_ptr<ui::View> tvChannelView, fmChannelView, noChooseView;
  double animationViewHeightConstraint = 220, animationViewWidthConstraint = 220, animationViewTopConstraint = 30,
         channelNoticeViewBottomConstraint = 40;

 private:
  void layoutShakeArea();
  // The page opens with two requests, its channels and its announcements, which fail alike when
  // their host does: one failure of an opening is said once, however many of them meet it.
  void sayOpeningFailure(const std::string& sentence);
  std::function<void(const std::string&)> openingFailureSink();

  std::shared_ptr<ShakeDraw> draw_;
  std::shared_ptr<CycleNoticeView> cycleNoticeView_;
  std::shared_ptr<GameChannelView> gameChannelView_;
  std::shared_ptr<GameChannelModel> channelModel_;
  bool prepared_ = false;
  std::set<std::string> saidThisOpening_;
};
