/*
 * Gives screens a common navigation bar, page-view timing, progress messages, a loading view with
 * retry, keyboard closing and access to the side menu. viewDidLoad builds the back button and
 * title label that the later styling methods change. For loading, showLoadingView puts up the
 * cover, showLoadFailure turns it into a message that can be tapped or pulled, and retryLoad turns
 * it back and calls loadData; dismissLoadingView ends the cycle. These steps share loadingBGView_
 * and isReLoading_ and find the cover's parts by tag, so the tags must stay distinct within the
 * view.
 */
#include "view/common/BaseViewController.h"

#include "platform/ui/ProgressHUD.h"

#include "platform/foundation/Clock.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/Screen.h"
#include "view/common/AlertTool.h"
#include "view/common/EditionImages.h"
#include "view/common/PageViewReporter.h"
#include "view/common/ScrollViewRefresh.h"
#include "view/common/SideMenuAccess.h"

#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

namespace {
int64_t nowSeconds() { return static_cast<int64_t>(foundation::now()); }
// The line "点击屏幕重新加载" under a failure's reason; next to the loading view's own tags.
constexpr int64_t kReloadLabelTag = 1105;
}  // namespace

void BaseViewController::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  intoTime_ = nowSeconds();
  auto* nav = navigationController();
  if (nav) nav->navigationBar().setBackgroundImage(ui::Image::named("navi_bg_64.png"), 0);

  backBtn_ = std::make_shared<ui::Button>(ui::Rect(0, 0, 60, 44));
  backBtn_->setTitle("返回", ui::ControlStateNormal);
  backBtn_->titleLabel().setFont(ui::Font::systemFont(17));
  backBtn_->setContentHorizontalAlignment(ui::ContentHorizontalAlignment::Left);
  backBtn_->setImage(ui::Image::named("back_btn_normal.png"), ui::ControlStateNormal);
  backBtn_->setImage(ui::Image::named("back_btn_selected.png"), ui::ControlStateHighlighted);
  backBtn_->setTitleColor(ui::Color::white(), ui::ControlStateNormal);
  backBtn_->addTarget(this, &BaseViewController::backTapped, ui::ControlEventTouchUpInside);
  // The negative fixed space pulls the button 10 points closer to the screen edge than the bar
  // would place it.
  navigationItem().setLeftBarButtonItems(
      {ui::BarButtonItem::fixedSpace(-10), ui::BarButtonItem::withCustomView(backBtn_)});

  titleLabel_ = std::make_shared<ui::Label>();
  titleLabel_->setFont(ui::Font::boldSystemFont(20));
  titleLabel_->setTextColor(ui::Color::white());
  navigationItem().setTitleView(titleLabel_);
  // A title given before the view existed shows now.
  if (pendingTitle_) {
    // titleLabel_ exists by now, so this call writes to the label instead of storing the title in
    // pendingTitle_ again.
    setTitle(*pendingTitle_);
    pendingTitle_.reset();
  }

  if (nav) {
    nav->navigationBar().setTranslucent(false);
    nav->navigationBar().setShadowImage(ui::Image::named("nav_shadow_clear.png"));
  }
}

void BaseViewController::viewWillAppear(bool animated) {
  ui::ViewController::viewWillAppear(animated);
  // Each visit reports its own entry time.
  intoTime_ = nowSeconds();
}

void BaseViewController::viewWillDisappear(bool animated) {
  ui::ViewController::viewWillDisappear(animated);
  // Reports the stay from the latest viewWillAppear until now, in whole seconds, if a reporter is
  // installed.
  if (auto reporter = PageViewReporter::installed()) reporter->actionPageView(className(), "", intoTime_, nowSeconds());
  // The spinner of a request this screen waited on goes with it; a success or failure message stays
  // its time, as it is often the news of the screen's leaving ("注册成功", "登录成功!").
  if (ui::ProgressHUD::shared().display() == ui::ProgressHUD::Display::Spinner) dismissHUD();
}

// Can be called before viewDidLoad: the title then waits in pendingTitle_, where a later one
// replaces it.
void BaseViewController::setTitle(const std::string& title) {
  if (!titleLabel_) {
    pendingTitle_ = title;
    return;
  }
  titleLabel_->setText(title);
  titleLabel_->setTextAlignment(ui::TextAlignment::Center);
  // The label was created without a frame, so its size has to follow each new text.
  titleLabel_->sizeToFit();
  // The bar places its title view again.
  navigationItem().setTitleView(titleLabel_);
}

// Pops when the navigation stack has a screen beneath this one; at the root, or without a
// navigation controller, it dismisses without animation.
void BaseViewController::backBtnPre(ui::Control*) {
  auto* nav = navigationController();
  if (!nav || nav->viewControllers().size() < 2)
    dismissViewController(false);
  else
    nav->popViewController(true);
}

void BaseViewController::backTapped(ui::Control*) { ui::goBack(this); }

// Returns false when there is nowhere to go, so that the caller can do something else. A lone
// screen in its stack that was presented still counts as able to go back, and backBtnPre then
// dismisses it.
bool BaseViewController::goBack() {
  auto* nav = navigationController();
  if ((!nav || nav->viewControllers().size() < 2) && !presentingViewController()) return false;
  backBtnPre(nullptr);
  return true;
}

// Has no effect before viewDidLoad, which is where the button is made.
void BaseViewController::setBackBtnHidden(bool hidden) {
  if (backBtn_) backBtn_->setHidden(hidden);
}

// Both states get the same grey image, so a press does not flash the one meant for the coloured
// bar.
void BaseViewController::setBackBtnGrey() {
  if (!backBtn_) return;
  backBtn_->setImage(ui::Image::named("back_other.png"), ui::ControlStateNormal);
  backBtn_->setImage(ui::Image::named("back_other.png"), ui::ControlStateHighlighted);
  backBtn_->setTitleColor(ui::Color::rgb255(125, 125, 125), ui::ControlStateNormal);
}

// Repeats the images and title colour that viewDidLoad sets; a change to one must be made in the
// other as well.
void BaseViewController::resetBackBtn() {
  if (!backBtn_) return;
  backBtn_->setImage(ui::Image::named("back_btn_normal.png"), ui::ControlStateNormal);
  backBtn_->setImage(ui::Image::named("back_btn_selected.png"), ui::ControlStateHighlighted);
  backBtn_->setTitleColor(ui::Color::white(), ui::ControlStateNormal);
}

// Switches to dark text on a white bar. The status bar style belongs to the application and the
// bar to the navigation controller, so both outlast this screen until resetNag, or another
// screen's own setup, changes them.
void BaseViewController::setNagWhite() {
  ui::Application::sharedApplication().setStatusBarStyle(ui::StatusBarStyle::Default);
  setBackBtnGrey();
  if (auto* nav = navigationController()) {
    nav->navigationBar().setBackgroundImage(ui::Image::named("navi_white_bg_64.png"), 0);
    nav->navigationBar().setShadowImage(ui::Image::named("nav_shadow_gray.png"));
    nav->navigationBar().setTitleColor(ui::Color::rgb255(68, 68, 68));
  }
  // The screen's own title view follows the bar, or it would read white on white.
  if (titleLabel_) titleLabel_->setTextColor(ui::Color::rgb255(68, 68, 68));
}

// Undoes setNagWhite; the bar images are those viewDidLoad uses, so the two places have to agree.
void BaseViewController::resetNag() {
  ui::Application::sharedApplication().setStatusBarStyle(ui::StatusBarStyle::LightContent);
  resetBackBtn();
  if (auto* nav = navigationController()) {
    nav->navigationBar().setBackgroundImage(ui::Image::named("navi_bg_64.png"), 0);
    nav->navigationBar().setShadowImage(ui::Image::named("nav_shadow_clear.png"));
    nav->navigationBar().setTitleColor(ui::Color::white());
  }
  if (titleLabel_) titleLabel_->setTextColor(ui::Color::white());
}

void BaseViewController::showHUD(const std::optional<std::string>& text) { AlertTool::showHUD(text); }
void BaseViewController::dismissHUD() { AlertTool::dismissHUD(); }
void BaseViewController::showErrorHUD(const std::string& text) { AlertTool::showErrorHUD(text); }
void BaseViewController::showSuccessHUD(const std::string& text) { AlertTool::showSuccessHUD(text); }

// Covers the given frame with a white view holding a spinner, a logo and a line of text, stacked
// from fixed heights. The spinner ends at 22.5, the logo runs from 32.5 to 71.5 and the label
// starts at 81.5 within the container.
void BaseViewController::showLoadingView(const std::string& text, const ui::Rect& frame) {
  double w = ui::Screen::mainBounds().width();
  loadingBGView_ = std::make_shared<ui::View>(frame);
  loadingBGView_->setBackgroundColor(ui::Color::white());
  // A third of the free height goes above the content and two thirds below: a frame 555 high puts
  // the container at y = 140.
  auto container = std::make_shared<ui::View>(ui::Rect(0, (frame.height() - 135) / 3, w, 135));

  auto spinner = std::make_shared<ui::ImageView>(ui::Rect((w - 22.5) * 0.5, 0, 22.5, 22.5));
  spinner->setTag(kLoadingSpinnerTag);
  spinner->setImage(ui::Image::named("loadingquan"));
  startLoadingViewAnimation(spinner.get());
  container->addSubview(spinner);

  auto logo = std::make_shared<ui::ImageView>(ui::Rect((w - 184) * 0.5, spinner->frame().maxY() + 10, 184, 39));
  logo->setImage(EditionImages::getCurrentBundleImage("loadingLogo"));
  container->addSubview(logo);

  auto label = std::make_shared<ui::Label>(ui::Rect(0, logo->frame().maxY() + 10, container->frame().width(), 30));
  label->setTag(kLoadingLabelTag);
  label->setFont(ui::Font::systemFont(14));
  label->setTextColor(ui::Color::rgb255(200, 200, 200));
  label->setTextAlignment(ui::TextAlignment::Center);
  label->setText(text);
  container->addSubview(label);

  // Spans the whole cover but has no action yet; showLoadFailure adds one, or the caller does with
  // the button that changeLoadingView returns.
  auto button = std::make_shared<ui::Button>(loadingBGView_->bounds());
  button->setBackgroundColor(ui::Color::clear());
  button->setTag(kReloadButtonTag);
  // The texts lie on the button that covers the whole view: a finger on "点击屏幕重新加载" (or
  // anywhere else) reaches the button.
  container->setUserInteractionEnabled(false);
  button->addSubview(container);

  loadingBGView_->addSubview(button);
  view()->addSubview(loadingBGView_);
}

// Toggles the loading view by the spinner's state. If the spinner shows, it is hidden and the
// cover's button is returned, so the caller can attach a retry; if it is already hidden, it is
// shown again and null is returned. The result is also null when there is no such button, so
// callers must check it.
std::shared_ptr<ui::Button> BaseViewController::changeLoadingView(const std::optional<std::string>& text) {
  auto* spinner = view()->viewWithTag(kLoadingSpinnerTag);
  auto* label = dynamic_cast<ui::Label*>(view()->viewWithTag(kLoadingLabelTag));
  if (spinner && spinner->isHidden()) {
    if (label) label->setText(text.value_or(""));
    spinner->setHidden(false);
    return nullptr;
  }
  if (spinner) spinner->setHidden(true);
  if (label) label->setText(text.value_or(""));
  return std::dynamic_pointer_cast<ui::Button>(view()->viewWithTagRef(kReloadButtonTag));
}

void BaseViewController::dismissLoadingView() {
  if (!loadingBGView_) return;
  loadingBGView_->setHidden(true);
  loadingBGView_->removeFromSuperview();
  // Has to run before loadingBGView_ is cleared, because it looks for the spinner inside that view
  // and returns early without it.
  stopLoadingViewAnimation();
  loadingBGView_.reset();
}

void BaseViewController::startLoadingViewAnimation(ui::ImageView* imageView) {
  if (!imageView) return;
  // Drops a rotation already running under this key, so a restart from retryLoad begins afresh.
  imageView->layer().removeAnimationForKey(kRotationAnimationKey);
  auto rotation = ui::Animation::basic("transform.rotation.z");
  // One full turn, 2π, in a duration of 1; being cumulative, each repeat carries on from the angle
  // the last one reached, and the huge repeat count makes it practically endless.
  rotation.toValue = static_cast<double>(static_cast<float>(2 * std::numbers::pi));
  rotation.duration = 1;
  rotation.cumulative = true;
  rotation.repeatCount = std::numeric_limits<float>::max();
  imageView->layer().addAnimation(rotation, kRotationAnimationKey);
}

void BaseViewController::stopLoadingViewAnimation() {
  if (!loadingBGView_) return;
  loadingBGView_->layer().removeAnimationForKey(kRotationAnimationKey);
  // The spin runs on the spinner itself; it stops with the loading view.
  if (auto* spinner = loadingBGView_->viewWithTag(kLoadingSpinnerTag))
    spinner->layer().removeAnimationForKey(kRotationAnimationKey);
}

void BaseViewController::reloadDataR() {
  // Goes on only after a failure has been marked, so a tap during an ordinary load does not start
  // a second one.
  if (!isReLoading_) return;
  changeLoadingView(std::nullopt);
  loadData();
  isReLoading_ = false;
}

// Turns the loading view into a failure message, building it first if there is none. It may run
// again after each failed retry: the scroll view and the second label are found by tag and reused.
// The frame counts only when the loading view has to be built.
void BaseViewController::showLoadFailure(const std::string& sentence, const ui::Rect& frame) {
  if (!loadingBGView_) showLoadingView(std::string(), frame);
  // Above whatever the screen built meanwhile (a tab strip, an empty list).
  view()->bringSubviewToFront(loadingBGView_.get());
  auto* scroll = dynamic_cast<ui::ScrollView*>(loadingBGView_->viewWithTag(kLoadFailureScrollTag));
  if (!scroll) {
    // The message and its button ride on a scroll view of their own, so that a pull down asks
    // again as it does on every list.
    auto made = std::make_shared<ui::ScrollView>(loadingBGView_->bounds());
    made->setTag(kLoadFailureScrollTag);
    made->setBackgroundColor(ui::Color::clear());
    made->setAlwaysBounceVertical(true);
    // Loops over a copy of the list, because removing a part changes the subviews being walked.
    // The new scroll view is added after the loop and so is not moved into itself.
    for (const auto& part : std::vector<std::shared_ptr<ui::View>>(loadingBGView_->subviews())) {
      part->removeFromSuperview();
      made->addSubview(part);
    }
    loadingBGView_->addSubview(made);
    // The header belongs to a view this controller owns; a strong reference in its callback would
    // keep the controller alive in a cycle.
    std::weak_ptr<BaseViewController> weak = sharedAs<BaseViewController>();
    addHeaderWithCallback(*made, [weak] {
      if (auto self = weak.lock()) self->retryLoad();
    });
    scroll = made.get();
  }
  if (auto* spinner = view()->viewWithTag(kLoadingSpinnerTag)) {
    spinner->setHidden(true);
    spinner->layer().removeAnimationForKey(kRotationAnimationKey);
  }
  if (auto* label = dynamic_cast<ui::Label*>(view()->viewWithTag(kLoadingLabelTag))) {
    // The reason on its own line or two, and under it, in a line of its own, what to do.
    label->setNumberOfLines(0);
    // Only the height changes, to make room for two lines. With the label at y = 81.5, the reload
    // line below it starts at 81.5 + 36 + 2 = 119.5.
    label->setFrame(ui::Rect(label->frame().x(), label->frame().y(), label->frame().width(), 36));
    // Without a reason this label carries the reload text itself, and the second label is hidden
    // below, so the instruction does not appear twice.
    label->setText(sentence.empty() ? std::string(kReloadText) : sentence);
    auto* reload = dynamic_cast<ui::Label*>(view()->viewWithTag(kReloadLabelTag));
    if (!reload && label->superview()) {
      auto made = std::make_shared<ui::Label>(
          ui::Rect(label->frame().x(), label->frame().maxY() + 2, label->frame().width(), 18));
      made->setTag(kReloadLabelTag);
      made->setFont(ui::Font::systemFont(14));
      made->setTextColor(ui::Color::rgb255(200, 200, 200));
      made->setTextAlignment(ui::TextAlignment::Center);
      label->superview()->addSubview(made);
      reload = made.get();
    }
    if (reload) {
      reload->setText(kReloadText);
      reload->setHidden(sentence.empty());
    }
  }
  if (auto button = std::dynamic_pointer_cast<ui::Button>(view()->viewWithTagRef(kReloadButtonTag))) {
    // Clears the action left by an earlier failure, or one tap would call retryLoad more than
    // once.
    button->removeTarget(this, ui::ControlEventTouchUpInside);
    button->addTarget(this, &BaseViewController::retryLoad, ui::ControlEventTouchUpInside);
  }
  // Opens the guard in retryLoad and reloadDataR; without it, taps and pulls would do nothing.
  isReLoading_ = true;
}

// Gives the reason on display, or an empty string when no failure shows or when the label holds
// just the reload text.
std::string BaseViewController::loadFailureText() const {
  if (!isShowingLoadFailure()) return {};
  auto* label = dynamic_cast<ui::Label*>(loadingBGView_->viewWithTag(kLoadingLabelTag));
  return label && label->text() != kReloadText ? label->text() : std::string();
}

// Both the tap on the cover and the pull on its scroll view arrive here. The flag lets one of them
// through per failure, so using both does not load twice.
void BaseViewController::retryLoad() {
  if (!isReLoading_ || !loadingBGView_) return;
  // Cleared first: a load that fails at once shows its failure again.
  isReLoading_ = false;
  // The pull's own indicator ends at once, since the spinner shows the progress from here on.
  if (auto* scroll = dynamic_cast<ui::ScrollView*>(loadingBGView_->viewWithTag(kLoadFailureScrollTag)))
    headerEndRefreshing(*scroll);
  if (auto* spinner = dynamic_cast<ui::ImageView*>(loadingBGView_->viewWithTag(kLoadingSpinnerTag))) {
    spinner->setHidden(false);
    startLoadingViewAnimation(spinner);
  }
  if (auto* label = dynamic_cast<ui::Label*>(loadingBGView_->viewWithTag(kLoadingLabelTag)))
    label->setText(std::string());
  if (auto* reload = loadingBGView_->viewWithTag(kReloadLabelTag)) reload->setHidden(true);
  // Comes last, because a load that fails at once calls showLoadFailure from inside this call, and
  // the resets above would otherwise wipe out its message.
  loadData();
}

void BaseViewController::addCloseKeyBoardGes() {
  auto tap = std::make_shared<ui::TapGestureRecognizer>();
  tap->addTarget(this, &BaseViewController::closeKeyBoard);
  // The page's buttons and fields still take their taps, as controls do on the phone.
  tap->setCancelsTouchesInView(false);
  view()->addGestureRecognizer(tap);
}

void BaseViewController::closeKeyBoard() {
  if (auto* first = findFirstResponder(view())) first->resignFirstResponder();
}

// Searches depth first, testing each subview before its own children, and returns the first match
// or null. The root itself is not tested, only what lies beneath it.
ui::View* BaseViewController::findFirstResponder(ui::View* root) {
  if (!root) return nullptr;
  for (auto& sub : root->subviews()) {
    if (sub->isFirstResponder()) return sub.get();
    if (auto* found = findFirstResponder(sub.get())) return found;
  }
  return nullptr;
}

void BaseViewController::setback() {
  auto button = std::make_shared<ui::Button>(ui::ButtonType::Custom);
  button->setBackgroundImage(ui::Image::named("menu_toggle"), ui::ControlStateNormal);
  button->sizeToFit();
  // Replaces the size sizeToFit gave with a fixed 44 × 44 touch area.
  button->setFrame(ui::Rect(0, 0, 44, 44));
  button->addTarget(this, &BaseViewController::backBtnClick, ui::ControlEventTouchUpInside);
  // Takes the place of the items set in viewDidLoad, so a menu button stands where the back button
  // was.
  navigationItem().setLeftBarButtonItems(
      {ui::BarButtonItem::fixedSpace(-10), ui::BarButtonItem::withCustomView(button)});
  setBackBtnHidden(true);
}

void BaseViewController::backBtnClick() {
  auto menu = SideMenuAccess::menuController();
  if (!menu) return;
  // The container records a state only when its animation ends, so the second read still sees
  // the old state: the two steps toggle between closed and open.
  if (menu->menuState() == ui::SideMenuControl::LeftMenuOpen) menu->setMenuState(ui::SideMenuControl::Closed);
  if (menu->menuState() == ui::SideMenuControl::Closed) menu->setMenuState(ui::SideMenuControl::LeftMenuOpen);
}

void BaseViewController::addPanGenstureToTurnOnLeftView() {
  auto recognizer = std::make_shared<ui::PanGestureRecognizer>();
  recognizer->addTarget(this, &BaseViewController::pan);
  view()->addGestureRecognizer(recognizer);
}

void BaseViewController::pan(ui::PanGestureRecognizer* recognizer) {
  // A pan reports many states as the finger moves; acting only on the last one toggles the menu
  // once per gesture. The keyboard is closed at every state.
  if (recognizer && recognizer->state() == ui::GestureState::Ended) backBtnClick();
  if (auto* nav = navigationController()) nav->view()->endEditing(true);
}

// Offers the menu both ways, by button and by pan; both end in backBtnClick. Call it once the view
// is loaded, and once only, as each call adds another recognizer.
void BaseViewController::addBackAndPanGenstureToTurnOnLeftView() {
  setback();
  addPanGenstureToTurnOnLeftView();
}
