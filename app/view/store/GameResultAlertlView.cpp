/*
 * Shows the outcome of a draw in a box with a picture, two texts and one or two buttons. Since one
 * alert serves many results, show sets the texts, the button layout and the picture's visibility
 * anew before the window comes up, so nothing is left over from the result before. A tapped button
 * tells the weakly held delegate and then hides the alert. A back takes the same path as the
 * cancel button, provided that button is visible.
 */
#include "view/store/GameResultAlertlView.h"

#include "platform/ui/Nib.h"
#include "platform/ui/Screen.h"

namespace {

constexpr double kResultBoxWidth = 270;
constexpr double kResultBoxHeight = 300;
constexpr double kResultButtonHeight = 40;
const ui::Color kResultLineColor = ui::Color::rgb255(240, 240, 240);

// The interface file: a white box with the picture on top, the title, the text and two buttons
// side by side.
ui::Nib::Objects buildGameResultAlert(ui::Responder*) {
  auto view = std::make_shared<GameResultAlertlView>(ui::Rect(0, 0, 320, 568));
  view->bgView = std::make_shared<ui::View>(ui::Rect(0, 0, kResultBoxWidth, kResultBoxHeight));
  view->bgView->setBackgroundColor(ui::Color::white());
  // Centred across the box: (270 - 100) / 2 leaves 85 points on either side.
  view->imgView = AutoZoomImageView::initWithFrame(ui::Rect((kResultBoxWidth - 100) / 2, 20, 100, 100));
  view->titLabel = std::make_shared<ui::Label>(ui::Rect(10, 130, kResultBoxWidth - 20, 26));
  view->titLabel->setFont(ui::Font::boldSystemFont(18));
  view->titLabel->setTextAlignment(ui::TextAlignment::Center);
  view->titLabel->setTextColor(ui::Color::rgb255(219, 51, 54));
  view->contentLabel = std::make_shared<ui::Label>(ui::Rect(15, 162, kResultBoxWidth - 30, 60));
  view->contentLabel->setFont(ui::Font::systemFont(15));
  view->contentLabel->setNumberOfLines(0);
  view->contentLabel->setTextAlignment(ui::TextAlignment::Center);
  view->contentLabel->setTextColor(ui::Color::rgb255(85, 85, 85));
  // Margins of 15 on the left, between and on the right give two buttons of (270 - 45) / 2 =
  // 112.5. Their top is 300 - 40 - 20 = 240, which leaves 20 below them.
  const double buttonWidth = (kResultBoxWidth - 45) / 2;
  const double buttonTop = kResultBoxHeight - kResultButtonHeight - 20;
  view->submitBtn = std::make_shared<ui::Button>(ui::Rect(15, buttonTop, buttonWidth, kResultButtonHeight));
  view->cancelBtn =
      std::make_shared<ui::Button>(ui::Rect(30 + buttonWidth, buttonTop, buttonWidth, kResultButtonHeight));
  view->cancelBtn->setTitleColor(ui::Color::rgb255(85, 85, 85), ui::ControlStateNormal);
  for (ui::ViewRef v : std::initializer_list<ui::ViewRef>{view->imgView, view->titLabel, view->contentLabel,
                                                          view->submitBtn, view->cancelBtn})
    view->bgView->addSubview(v);
  view->addSubview(view->bgView);
  view->submitBtn->addTarget(view.get(), &GameResultAlertlView::didTouchSubmitBtn, ui::ControlEventTouchUpInside);
  view->cancelBtn->addTarget(view.get(), &GameResultAlertlView::didTouchCancelBtn, ui::ControlEventTouchUpInside);
  return {view};
}

}  // namespace

std::shared_ptr<GameResultAlertlView> GameResultAlertlView::loadFromNib() {
  return ui::Nib::loadFirst<GameResultAlertlView>(kInterfaceFile);
}

void GameResultAlertlView::awakeFromNib() {
  ModalWindowView::awakeFromNib();
  if (imgView) imgView->setType(2);
  if (submitBtn) {
    submitBtn->layer().cornerRadius = 4;
    submitBtn->setClipsToBounds(true);
    // Saved before show can move the button. The one-button layout centres it, and the two-button
    // layout needs this frame to put it back.
    frame_ = submitBtn->frame();
  }
  if (cancelBtn) {
    cancelBtn->layer().cornerRadius = 4;
    cancelBtn->layer().borderWidth = 1;
    cancelBtn->layer().borderColor = kResultLineColor;
  }
  const ui::Rect screen = ui::Screen::mainBounds();
  setFrame(screen);
  if (bgView) {
    bgView->layer().cornerRadius = 4;
    const ui::Rect box = bgView->frame();
    // Changes the origin and keeps the size: on a 320 by 568 screen the box lands at 25, 134.
    bgView->setFrame(
        ui::Rect((screen.width() - box.width()) / 2, (screen.height() - box.height()) / 2, box.width(), box.height()));
  }
}

// Fills the alert and then brings it up. Every property that differs between the two layouts is
// set in both branches, so a new one must be too, or it would carry over to the next result.
void GameResultAlertlView::show(const std::string& title, const std::string& content, const std::string& submitBtnTitle,
                                const std::optional<std::string>& cancelBtnTitle, const Picture& image) {
  if (titLabel) titLabel->setText(title);
  if (contentLabel) contentLabel->setText(content);
  if (submitBtn) submitBtn->setTitle(submitBtnTitle, ui::ControlStateNormal);
  const bool oneButton = !cancelBtnTitle || cancelBtnTitle->empty();
  if (submitBtn && bgView) {
    if (oneButton) {
      const ui::Rect f = submitBtn->frame();
      // Width and height are kept, so showing a one-button result twice gives the same place: (270
      // - 112.5) / 2 = 78.75 from the left.
      submitBtn->setFrame(ui::Rect((bgView->frame().width() - f.width()) / 2, f.y(), f.width(), f.height()));
      submitBtn->setBackgroundColor(ui::Color::white());
      submitBtn->setTitleColor(ui::Color::rgb255(0, 45, 143), ui::ControlStateNormal);
      submitBtn->layer().borderWidth = 1;
      submitBtn->layer().borderColor = kResultLineColor;
    } else {
      // Undoes the centring that an earlier one-button result may have left.
      submitBtn->setFrame(frame_);
      submitBtn->setBackgroundColor(ui::Color::rgb255(219, 51, 54));
      submitBtn->setTitleColor(ui::Color::white(), ui::ControlStateNormal);
      submitBtn->layer().borderWidth = 0.1;
      submitBtn->layer().borderColor = ui::Color::clear();
    }
  }
  if (cancelBtn) {
    // The hidden state is more than looks: closeOnBack reads it to tell whether a back may close
    // the alert.
    cancelBtn->setHidden(oneButton);
    cancelBtn->setEnabled(!oneButton);
    // oneButton is false only when the title holds a value, so the dereference is covered.
    if (!oneButton) cancelBtn->setTitle(*cancelBtnTitle, ui::ControlStateNormal);
  }
  if (imgView) {
    // No picture hides the view; the other two cases have to unhide it, as the result before may
    // have hidden it. The labels keep their places either way.
    if (std::holds_alternative<std::monostate>(image)) {
      imgView->setHidden(true);
    } else if (auto* picture = std::get_if<ui::ImageRef>(&image)) {
      imgView->setHidden(false);
      imgView->setImage(*picture);
    } else {
      imgView->setHidden(false);
      // An address is the one alternative left at this point, so std::get cannot throw.
      imgView->setImageUrl(std::get<std::string>(image), nullptr);
    }
  }
  // Comes last, so the window opens without animation on finished contents.
  ModalWindowView::show(false);
}

void GameResultAlertlView::didTouchSubmitBtn(ui::Button*) {
  // The window holds the alert while it is up; the host may be its last owner otherwise.
  auto keep = sharedAs<GameResultAlertlView>();
  // The host is told while the alert is still up, so it can read the alert's tag. If the host is
  // gone, the alert just closes.
  if (auto d = delegate()) d->onDidTouchSubmit();
  hide(false);
}

void GameResultAlertlView::didTouchCancelBtn(ui::Button*) {
  // Needed for the same reason as in didTouchSubmitBtn: the delegate or hide may let go of the
  // last other reference.
  auto keep = sharedAs<GameResultAlertlView>();
  if (auto d = delegate()) d->onDidTouchCancel();
  hide(false);
}

// Follows the layout of the latest show. With the cancel button hidden it returns false and leaves
// the alert up; otherwise the back counts as a tap on cancel, delegate call included.
bool GameResultAlertlView::closeOnBack() {
  if (!cancelBtn || cancelBtn->isHidden()) return false;
  didTouchCancelBtn(cancelBtn.get());
  return true;
}

// Files the builder under the name that loadFromNib asks for; the two must stay the same.
TVAPP_INTERFACE_REGISTRATIONS(GameResultAlertlView) {
  ui::Nib::registerBuilder(GameResultAlertlView::kInterfaceFile, buildGameResultAlert);
}
