/*
 * Shows the menu entries as a column of labels and rebuilds it on each configuration notification.
 * viewDidLoad() registers the observer, whose block calls configMenu(); that discards the old
 * labels and reads the application delegate's menu afresh. The view and entryLabels_ both hold the
 * labels, so the two are cleared together.
 */
#include "view/common/MainViewController.h"

#include "view/common/AdvertStartView.h"
#include "view/common/AppDelegate.h"

#include "platform/ui/Screen.h"

namespace {
constexpr double kRowHeight = 44;
constexpr double kTop = 64;
}  // namespace

MainViewController::~MainViewController() {
  if (observer_) foundation::NotificationCenter::defaultCenter().removeObserver(observer_);
}

void MainViewController::viewDidLoad() {
  view()->setBackgroundColor(ui::Color::white());
  // The block holds the controller weakly, so the registration does not keep it alive and the
  // destructor can run and remove it.
  std::weak_ptr<MainViewController> weak = sharedAs<MainViewController>();
  observer_ = foundation::NotificationCenter::defaultCenter().addObserver(
      kConfigMenuNotification, [weak](const foundation::Notification&) {
        if (auto self = weak.lock()) self->configMenu();
      });
}

void MainViewController::configMenu() {
  ++menuBuilds_;
  for (auto& label : entryLabels_) label->removeFromSuperview();
  entryLabels_.clear();
  auto* app = AppDelegate::current();
  if (!app) return;
  const double width = ui::Screen::mainBounds().width();
  double y = kTop;
  for (const auto& menu : app->menuArr()) {
    // Rows start at 64, 108, 152 and so on, with a margin of 15 on either side.
    auto label = std::make_shared<ui::Label>(ui::Rect(15, y, width - 30, kRowHeight));
    label->setText(menu->name.value_or(""));
    label->setFont(ui::Font::systemFont(16));
    view()->addSubview(label);
    entryLabels_.push_back(label);
    y += kRowHeight;
  }
  // The start-up view stays above the main screen until its dismissal.
  if (auto* window = view()->window()) {
    for (const auto& sub : window->subviews())
      if (sub.get() != view() && dynamic_cast<AdvertStartView*>(sub.get())) window->bringSubviewToFront(sub.get());
  }
}
