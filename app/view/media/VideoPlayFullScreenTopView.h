#pragma once

#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

#include <memory>

// The full-screen player's top bar, from the interface file "VideoPlayFullScreenTopView": back
// button, title, and the share and favourite buttons with two separator lines; its AirPlay button
// stays hidden. The full-screen player wires the buttons and decides which of them show.
class VideoPlayFullScreenTopView : public ui::View {
 public:
  static constexpr const char* kInterfaceFile = "VideoPlayFullScreenTopView";
  static constexpr double kHeight = 50;

  static std::shared_ptr<VideoPlayFullScreenTopView> create();
  void setFrame(const ui::Rect& frame) override;

  ui::Label& titleLabel() const { return *titleLabel_; }
  ui::Button& topBackButton() const { return *topBackButton_; }
  ui::Button& topShareButton() const { return *topShareButton_; }
  ui::Button& topFavButton() const { return *topFavButton_; }
  ui::Button& topAirplayButton() const { return *topAirplayButton_; }
  ui::Label& spLine1() const { return *spLine1_; }
  ui::Label& spLine2() const { return *spLine2_; }
  double titleWidthConstraint() const { return titleWidth_; }
  void setTitleWidthConstraint(double width);

 private:
  void build();
  void layoutParts();

  std::shared_ptr<ui::Label> titleLabel_, spLine1_, spLine2_;
  std::shared_ptr<ui::Button> topBackButton_, topShareButton_, topFavButton_, topAirplayButton_;
  double titleWidth_ = 0;
};
