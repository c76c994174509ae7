#pragma once

#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "view/common/ModalWindowView.h"

#include <cstdint>
#include <memory>
#include <string>

class ContentModel;

// The share sheet of the interface file "ShareModalView": four targets (WeChat chat, WeChat
// moments, Sina Weibo, SMS; the copy-link target stays hidden) over a dimmed background. The opener
// fills title, text, link and picture and shows it; a target shares through ShareService and
// closes the sheet.
class ShareModalView : public ModalWindowView {
 public:
  static constexpr const char* kInterfaceFile = "ShareModalView";
  // A target's picture is this wide (and high); the evenly spaced slots are counted in it.
  static constexpr double kTargetButtonWidth = 44;
  // A target's button is wider, for its title under the picture, and as high as both.
  static constexpr double kTargetTitleWidth = 66;
  static constexpr double kTargetTitleGap = 4;
  static constexpr double kTargetButtonHeight = 64;

  using ModalWindowView::ModalWindowView;
  // The first top-level object of the interface file; null when it is not registered.
  static std::shared_ptr<ShareModalView> loadFromNib();

  std::string title, content, url;
  ui::ImageRef image;
  int64_t source = 0;
  std::shared_ptr<ContentModel> _contentEntity;
  std::string _catid;
  bool isPush = false, isTop = false, isRelation = false, isGuess = false;

  std::shared_ptr<ui::View> bgView;
  std::shared_ptr<ui::View> panelView;
  std::shared_ptr<ui::Button> cancelBtn;
  std::shared_ptr<ui::View> linkView;
  std::shared_ptr<ui::Button> weixBtn, weixpyqBtn, weiboBtn, smsBtn, linkBtn;
  // The left spacing of each target button, in points (the interface file's constraints).
  double weixBtnLeftConstraint = 20, weixpyqBtnLeftConstraint = 20, weiboBtnLeftConstraint = 20,
         smsBtnLeftConstraint = 20, linkBtnLeftConstraint = 20;

  void awakeFromNib() override;
  void show(bool animated) override;
  void layoutSubviews() override;

  void weix(ui::Control* sender);
  void weixpyq(ui::Control* sender);
  void weibo(ui::Control* sender);
  void sms(ui::Control* sender);
  void link(ui::Control* sender);
  void hideSelf(ui::Control* sender);
  // A back closes the sheet as its cancel does.
  bool closeOnBack() override;
};
