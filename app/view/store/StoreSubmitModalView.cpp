/*
 * Builds and runs the dialog that confirms an order. The registered builder lays out the box and
 * wires both buttons, loadFromNib fetches the view by its interface name, and awakeFromNib centres
 * the box and rounds its corners. The five-argument show fills the labels before the view appears.
 * Each button handler tells the delegate first and hides the view afterwards.
 */
#include "view/store/StoreSubmitModalView.h"

#include "view/store/StoreDisplay.h"

#include "platform/ui/Nib.h"
#include "platform/ui/Screen.h"

namespace {

const ui::Color kConfirmRed = ui::Color::rgb255(214, 0, 4);
// The grey level is a fraction of 1, so 78 of 255 gives about 0.31.
const ui::Color kConfirmGrey = ui::Color::white(78.0 / 255);
constexpr double kBoxWidth = 300, kBoxHeight = 250;

// The interface file: the dialog box with a caption, five lines and two buttons.
ui::Nib::Objects buildSubmitModal(ui::Responder*) {
  const ui::Rect screen = ui::Screen::mainBounds();
  auto view = std::make_shared<StoreSubmitModalView>(screen);
  // Placed at the origin for now; awakeFromNib moves it to the middle of the screen.
  view->bgView = std::make_shared<ui::View>(ui::Rect(0, 0, kBoxWidth, kBoxHeight));
  view->bgView->setBackgroundColor(ui::Color::white());
  auto caption = std::make_shared<ui::Label>(ui::Rect(0, 12, kBoxWidth, 24));
  caption->setText("确认订单");
  caption->setFont(ui::Font::boldSystemFont(17));
  caption->setTextAlignment(ui::TextAlignment::Center);
  view->bgView->addSubview(caption);
  // Adds one row: a fixed name and an empty value label. The value label is handed back through
  // the reference so that show can fill it later. It starts at 85 and is 200 wide, ending at 285,
  // which leaves the same 15 margin as on the left.
  auto line = [&](double y, const char* name, std::shared_ptr<ui::Label>& value) {
    auto label = std::make_shared<ui::Label>(ui::Rect(15, y, 70, 22));
    label->setText(name);
    label->setFont(ui::Font::systemFont(15));
    label->setTextColor(kConfirmGrey);
    value = std::make_shared<ui::Label>(ui::Rect(85, y, kBoxWidth - 100, 22));
    value->setFont(ui::Font::systemFont(15));
    value->setTextColor(kConfirmGrey);
    view->bgView->addSubview(label);
    view->bgView->addSubview(value);
  };
  // Rows are 26 apart and 22 high, leaving gaps of 4. The next step, 152, is where the two-line
  // content label starts; it ends at 192, just above the buttons at 200.
  line(48, "奖品：", view->titLabel);
  line(74, "单价：", view->unitLabel);
  line(100, "数量：", view->numLabel);
  line(126, "合计：", view->totalLabel);
  view->contentLabel = std::make_shared<ui::Label>(ui::Rect(15, 152, kBoxWidth - 30, 40));
  view->contentLabel->setFont(ui::Font::systemFont(14));
  view->contentLabel->setNumberOfLines(2);
  view->contentLabel->setTextColor(kConfirmGrey);
  view->bgView->addSubview(view->contentLabel);
  view->cancelBtn = std::make_shared<ui::Button>(ui::Rect(15, kBoxHeight - 50, 125, 36));
  view->cancelBtn->setTitle("取消", ui::ControlStateNormal);
  view->cancelBtn->setTitleColor(kConfirmGrey, ui::ControlStateNormal);
  // Runs from 160 to 285, so it mirrors the cancel button, which ends at 140, with 20 between
  // them.
  view->submitBtn = std::make_shared<ui::Button>(ui::Rect(kBoxWidth - 140, kBoxHeight - 50, 125, 36));
  view->submitBtn->setTitle("确认兑换", ui::ControlStateNormal);
  view->submitBtn->setTitleColor(ui::Color::white(), ui::ControlStateNormal);
  view->submitBtn->setBackgroundColor(ui::Color::rgb255(234, 25, 22));
  view->bgView->addSubview(view->cancelBtn);
  view->bgView->addSubview(view->submitBtn);
  view->addSubview(view->bgView);
  // The view is the target of its own buttons, passed as a plain pointer that adds no ownership.
  view->submitBtn->addTarget(view.get(), &StoreSubmitModalView::didTouchSubmitBtn, ui::ControlEventTouchUpInside);
  view->cancelBtn->addTarget(view.get(), &StoreSubmitModalView::didTouchCancelBtn, ui::ControlEventTouchUpInside);
  return {view};
}

}  // namespace

std::shared_ptr<StoreSubmitModalView> StoreSubmitModalView::loadFromNib() {
  return ui::Nib::loadFirst<StoreSubmitModalView>(kInterfaceFile);
}

void StoreSubmitModalView::awakeFromNib() {
  ModalWindowView::awakeFromNib();
  const ui::Rect screen = ui::Screen::mainBounds();
  setFrame(screen);
  if (bgView) {
    // On a 320 by 480 screen the centre is (160, 240), which puts the box's top left corner at
    // (10, 115).
    bgView->setCenter({screen.width() / 2, screen.height() / 2});
    bgView->layer().cornerRadius = 4;
  }
  if (submitBtn) submitBtn->layer().cornerRadius = 4;
  if (cancelBtn) {
    cancelBtn->layer().cornerRadius = 4;
    cancelBtn->layer().borderWidth = 1;
    cancelBtn->layer().borderColor = ui::Color::white(240.0 / 255);
  }
}

// All five arguments are strings, so a swapped pair still compiles; the order is title, content,
// unit price, total, quantity.
void StoreSubmitModalView::show(const std::string& title, const std::string& content, const std::string& unit,
                                const std::string& total, const std::string& num) {
  if (titLabel) titLabel->setText(title);
  if (contentLabel) contentLabel->setText(content);
  if (numLabel) numLabel->setText(num);
  // The size 15 matches the font of the plain value lines, so prices line up with the quantity.
  if (totalLabel) totalLabel->setAttributedText(store_display::priceText(total, 15, kConfirmRed, kConfirmGrey));
  if (unitLabel) unitLabel->setAttributedText(store_display::priceText(unit, 15, kConfirmRed, kConfirmGrey));
  // The base class must be named, since the show declared here hides the inherited one.
  ModalWindowView::show(false);
}

void StoreSubmitModalView::didTouchSubmitBtn() {
  // The overlay may be the last owner of itself once it leaves the window.
  auto keep = sharedAs<StoreSubmitModalView>();
  // The delegate is optional; without one the dialog just closes.
  if (auto* d = delegate()) d->onDidTouchSubmit();
  hide(false);
}

void StoreSubmitModalView::didTouchCancelBtn() {
  // The delegate may drop its reference while handling the cancel, and hide still needs a live
  // object after that.
  auto keep = sharedAs<StoreSubmitModalView>();
  if (auto* d = delegate()) d->onDidTouchCancel();
  hide(false);
}

bool StoreSubmitModalView::closeOnBack() {
  // Reuses the button's handler, so the delegate hears of the cancel and the view is hidden in the
  // same order.
  didTouchCancelBtn();
  return true;
}

TVAPP_INTERFACE_REGISTRATIONS(StoreSubmitModalView) {
  // Registered under the same constant that loadFromNib looks up, so the two must change together.
  ui::Nib::registerBuilder(StoreSubmitModalView::kInterfaceFile, buildSubmitModal);
}
