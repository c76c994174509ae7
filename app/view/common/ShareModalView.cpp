/*
 * Builds the share sheet in code, lays it out and passes a tapped target on to the share service.
 * The registration at the end ties the builder to the interface-file name that loadFromNib asks
 * for; awakeFromNib then finishes the styling and the background tap. Showing the sheet works out
 * the spacing from the screen width, and layoutSubviews turns it into positions. The share
 * handlers read the public fields the opener filled, so those must be set before a tap, and each
 * handler ends in hideSelf.
 */
#include "view/common/ShareModalView.h"

#include "lib/DataCenter/ContentModel.h"
#include "platform/ui/Gesture.h"
#include "platform/ui/Label.h"
#include "platform/ui/Nib.h"
#include "platform/ui/Screen.h"
#include "view/common/ShareService.h"

#include <cmath>

namespace {

// From the top of the panel, the targets take 24 to 88 and the cancel button 124 to 160, which
// leaves 20 points below it.
constexpr double kPanelHeight = 180;

// A target: its picture at the top, centred, and its title under it across the whole button, which
// is wider than the picture so that the title is read whole.
class ShareTargetButton : public ui::Button {
 public:
  using ui::Button::Button;
  // In a button 66 wide the picture starts at x (66 - 44) / 2 = 11, and the title starts at y 44 +
  // 4 = 48 with its measured height.
  void layoutSubviews() override {
    const ui::Rect b = bounds();
    const double side = ShareModalView::kTargetButtonWidth;
    imageView().setFrame(ui::Rect((b.width() - side) / 2, 0, side, side));
    ui::Label& label = titleLabel();
    const double height = ui::TextMeasurer::size(currentTitle(), label.font()).height;
    label.setFrame(ui::Rect(0, side + ShareModalView::kTargetTitleGap, b.width(), height));
    label.setTextAlignment(ui::TextAlignment::Center);
  }
};

std::shared_ptr<ui::Button> targetButton(const std::string& title, const std::string& image) {
  // The x of 0 is provisional: the sheet's layoutSubviews moves the button sideways and keeps its
  // y and size.
  auto b = std::make_shared<ShareTargetButton>(
      ui::Rect(0, 24, ShareModalView::kTargetTitleWidth, ShareModalView::kTargetButtonHeight));
  b->setTitle(title, ui::ControlStateNormal);
  b->setImage(ui::Image::named(image), ui::ControlStateNormal);
  b->setTitleColor(ui::Color::rgb255(102, 102, 102), ui::ControlStateNormal);
  b->titleLabel().setFont(ui::Font::systemFont(12));
  return b;
}

// The interface file: a full-screen sheet, a tappable background and a white panel at the bottom
// with the five targets in a row and the cancel button under them.
ui::Nib::Objects buildShareModalView(ui::Responder*) {
  ui::Rect screen = ui::Screen::mainBounds();
  auto view = std::make_shared<ShareModalView>(screen);
  view->bgView = std::make_shared<ui::View>(screen);
  view->bgView->setBackgroundColor(ui::Color::clear());
  view->addSubview(view->bgView);
  view->panelView =
      std::make_shared<ui::View>(ui::Rect(0, screen.height() - kPanelHeight, screen.width(), kPanelHeight));
  view->panelView->setBackgroundColor(ui::Color::white());
  view->addSubview(view->panelView);
  view->weixBtn = targetButton("微信好友", "share_weixin");
  view->weixpyqBtn = targetButton("朋友圈", "share_pyq");
  view->weiboBtn = targetButton("新浪微博", "share_weibo");
  view->smsBtn = targetButton("短信", "share_sms");
  // The wrapper takes the frame the other targets have and the button sits at its origin, so
  // placing or hiding the wrapper does the same for the button.
  view->linkView = std::make_shared<ui::View>(
      ui::Rect(0, 24, ShareModalView::kTargetTitleWidth, ShareModalView::kTargetButtonHeight));
  view->linkBtn = targetButton("复制链接", "share_link");
  view->linkBtn->setFrame(ui::Rect(0, 0, ShareModalView::kTargetTitleWidth, ShareModalView::kTargetButtonHeight));
  view->linkView->addSubview(view->linkBtn);
  for (auto& b : {view->weixBtn, view->weixpyqBtn, view->weiboBtn, view->smsBtn}) view->panelView->addSubview(b);
  view->panelView->addSubview(view->linkView);
  view->cancelBtn = std::make_shared<ui::Button>(ui::Rect(20, kPanelHeight - 56, screen.width() - 40, 36));
  view->cancelBtn->setTitle("取消", ui::ControlStateNormal);
  view->cancelBtn->setTitleColor(ui::Color::rgb255(102, 102, 102), ui::ControlStateNormal);
  view->panelView->addSubview(view->cancelBtn);
  ShareModalView* v = view.get();
  view->weixBtn->addTarget(v, &ShareModalView::weix, ui::ControlEventTouchUpInside);
  view->weixpyqBtn->addTarget(v, &ShareModalView::weixpyq, ui::ControlEventTouchUpInside);
  view->weiboBtn->addTarget(v, &ShareModalView::weibo, ui::ControlEventTouchUpInside);
  view->smsBtn->addTarget(v, &ShareModalView::sms, ui::ControlEventTouchUpInside);
  view->linkBtn->addTarget(v, &ShareModalView::link, ui::ControlEventTouchUpInside);
  view->cancelBtn->addTarget(v, &ShareModalView::hideSelf, ui::ControlEventTouchUpInside);
  return {view};
}

}  // namespace

std::shared_ptr<ShareModalView> ShareModalView::loadFromNib() {
  return ui::Nib::loadFirst<ShareModalView>(kInterfaceFile);
}

void ShareModalView::awakeFromNib() {
  // The sheet offers four targets: the copy-link target is never shown.
  linkView->setHidden(true);
  linkView->setUserInteractionEnabled(false);
  // Half the button's height of 36, which gives it fully round ends.
  cancelBtn->layer().cornerRadius = 18;
  cancelBtn->setClipsToBounds(true);
  cancelBtn->layer().borderWidth = 0.5;
  cancelBtn->layer().borderColor = ui::Color::rgb255(220, 220, 220);
  auto tap = std::make_shared<ui::TapGestureRecognizer>();
  tap->addTarget(this, &ShareModalView::hideSelf);
  bgView->addGestureRecognizer(tap);
}

void ShareModalView::show(bool animated) {
  ui::Rect screen = ui::Screen::mainBounds();
  setFrame(ui::Rect(0, 0, screen.width(), screen.height()));
  ModalWindowView::show(animated);
  // The width left over by five pictures is split into five gaps, one before each picture. On a
  // screen 375 wide that is (375 - 220) / 5 = 31. The hidden copy-link target still counts, so the
  // visible four keep to the left of its slot.
  const double spacing = std::floor((screen.width() - 5 * kTargetButtonWidth) / 5);
  weixBtnLeftConstraint = weixpyqBtnLeftConstraint = weiboBtnLeftConstraint = smsBtnLeftConstraint =
      linkBtnLeftConstraint = spacing;
  // The layout runs now, so the targets take the new spacing before show returns instead of
  // staying at the earlier one.
  setNeedsLayout();
  layoutIfNeeded();
}

void ShareModalView::layoutSubviews() {
  ModalWindowView::layoutSubviews();
  ui::Rect b = bounds();
  if (bgView) bgView->setFrame(b);
  // Once the panel is set, the targets and the cancel button are used unchecked, so they must be
  // assigned before a layout.
  if (!panelView) return;
  panelView->setFrame(ui::Rect(0, b.height() - kPanelHeight, b.width(), kPanelHeight));
  // The spacing counts in pictures' widths: each target is centred on its picture's place, its
  // title reaching past the picture on both sides.
  double x = 0;
  // x is the running left edge of a picture's slot. With a spacing of 31 the first slot starts at
  // 31 and its button, 66 wide, at 31 - 11 = 20; x then moves to 75, so the second slot starts at
  // 106 and its button at 95.
  auto place = [&x](ui::View* v, double left) {
    x += left;
    ui::Rect f = v->frame();
    v->setFrame(ui::Rect(x + (kTargetButtonWidth - f.width()) / 2, f.y(), f.width(), f.height()));
    x += kTargetButtonWidth;
  };
  place(weixBtn.get(), weixBtnLeftConstraint);
  place(weixpyqBtn.get(), weixpyqBtnLeftConstraint);
  place(weiboBtn.get(), weiboBtnLeftConstraint);
  place(smsBtn.get(), smsBtnLeftConstraint);
  place(linkView.get(), linkBtnLeftConstraint);
  cancelBtn->setFrame(ui::Rect(20, kPanelHeight - 56, b.width() - 40, 36));
}

void ShareModalView::weix(ui::Control*) {
  // Holds the sheet until the handler returns, since hiding it may drop its last owner. The sheet
  // must be owned by a shared_ptr, or shared_from_this throws.
  auto keep = shared_from_this();
  ShareService::sharedInstance().shareWeixiSession(title, content, url, image);
  hideSelf(nullptr);
}

void ShareModalView::weixpyq(ui::Control*) {
  auto keep = shared_from_this();
  ShareService::sharedInstance().shareWeixiTimeline(title, content, url, image);
  hideSelf(nullptr);
}

void ShareModalView::weibo(ui::Control*) {
  auto keep = shared_from_this();
  ShareService::sharedInstance().shareWeibo(title, content, url, image);
  hideSelf(nullptr);
}

void ShareModalView::sms(ui::Control*) {
  auto keep = shared_from_this();
  // Text messages take no picture, so only title, text and link are passed.
  ShareService::sharedInstance().shareSMS(title, content, url);
  hideSelf(nullptr);
}

void ShareModalView::link(ui::Control*) {
  auto keep = shared_from_this();
  ShareService::sharedInstance().shareCopy(title, content, url);
  hideSelf(nullptr);
}

// The sender is ignored, which lets the share handlers and closeOnBack pass null.
void ShareModalView::hideSelf(ui::Control*) { hide(false); }

bool ShareModalView::closeOnBack() {
  hideSelf(nullptr);
  return true;
}

// Must have run before loadFromNib is called, which looks for the builder under this same name.
TVAPP_INTERFACE_REGISTRATIONS(ShareModalView) {
  ui::Nib::registerBuilder(ShareModalView::kInterfaceFile, buildShareModalView);
}
