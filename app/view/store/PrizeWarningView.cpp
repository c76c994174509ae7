/*
 * Shows a page of prize rules in a card over the screen and remembers that the user has confirmed
 * it. The card is built in code and registered under the interface file name, which is how
 * loadFromNib() finds it. show() reads the page from the current edition's bundle before the
 * overlay appears. submit() stores the confirmation that isRead() reports, hides the overlay and
 * then tells the delegate.
 */
#include "view/store/PrizeWarningView.h"

#include "lib/DataCenter/ConfigService.h"

#include "platform/foundation/Logger.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Label.h"
#include "platform/ui/Nib.h"
#include "platform/ui/Screen.h"

namespace {

constexpr double kWarningMargin = 20;
constexpr double kWarningButtonHeight = 44;

// The interface file: a white card with a caption, the rules page and the confirm button.
ui::Nib::Objects buildPrizeWarning(ui::Responder*) {
  const ui::Rect screen = ui::Screen::mainBounds();
  const double cardWidth = screen.width() - 2 * kWarningMargin;
  // The card starts 84 points down and ends 60 above the bottom. On a 375 by 667 screen it is 335
  // wide and 523 high.
  const double cardHeight = screen.height() - 4 * kWarningMargin - 64;
  auto view = std::make_shared<PrizeWarningView>(screen);
  auto card = std::make_shared<ui::View>(ui::Rect(kWarningMargin, 64 + kWarningMargin, cardWidth, cardHeight));
  card->setBackgroundColor(ui::Color::white());
  card->layer().cornerRadius = 4;
  auto caption = std::make_shared<ui::Label>(ui::Rect(0, 10, cardWidth, 26));
  caption->setText("奖品须知");
  caption->setFont(ui::Font::boldSystemFont(17));
  caption->setTextAlignment(ui::TextAlignment::Center);
  caption->setTextColor(ui::Color::rgb255(51, 51, 51));
  // The height leaves 44 points for the caption above and the button with its gaps below. In a
  // card 523 high the page is 415 high and ends at 459, and the button starts at 469.
  view->webView =
      std::make_shared<ui::WebView>(ui::Rect(10, 44, cardWidth - 20, cardHeight - 44 - kWarningButtonHeight - 20));
  view->webView->setBackgroundColor(ui::Color::white());
  view->submitBtn = std::make_shared<ui::Button>(
      ui::Rect(10, cardHeight - kWarningButtonHeight - 10, cardWidth - 20, kWarningButtonHeight));
  view->submitBtn->setTitle("我知道了", ui::ControlStateNormal);
  view->submitBtn->setTitleColor(ui::Color::white(), ui::ControlStateNormal);
  view->submitBtn->setBackgroundColor(ui::Color::rgb255(234, 25, 22));
  card->addSubview(caption);
  card->addSubview(view->webView);
  card->addSubview(view->submitBtn);
  view->addSubview(card);
  view->submitBtn->addTarget(view.get(), &PrizeWarningView::submit, ui::ControlEventTouchUpInside);
  return {view};
}

}  // namespace

std::shared_ptr<PrizeWarningView> PrizeWarningView::loadFromNib() {
  return ui::Nib::loadFirst<PrizeWarningView>(kInterfaceFile);
}

bool PrizeWarningView::isRead() { return foundation::UserDefaults::standard().boolForKey(kReadKey); }

// Both outlets are checked because the view can also be constructed without the builder that fills
// them in.
void PrizeWarningView::awakeFromNib() {
  ModalWindowView::awakeFromNib();
  setFrame(ui::Screen::mainBounds());
  if (submitBtn) {
    submitBtn->layer().cornerRadius = 4;
    submitBtn->setClipsToBounds(true);
  }
  if (webView) {
    webView->layer().cornerRadius = 4;
    webView->setClipsToBounds(true);
  }
}

void PrizeWarningView::show(bool animated) {
  // Without the page the overlay still works: the user can confirm it all the same.
  std::string page;
  auto bundle = ConfigService::sharedInstance().getCurrentBundle();
  // A missing bundle and a missing resource both end up as an empty path, so they share the log
  // branch with a file that cannot be read.
  auto path = bundle ? bundle->pathForResource("mystore", "html") : std::nullopt;
  if (!path || !foundation::paths::readFile(*path, page))
    foundation::log::info("PrizeWarningView: the edition has no mystore.html");
  else if (webView)
    webView->loadHTMLString(page, "");
  ModalWindowView::show(animated);
}

void PrizeWarningView::submit() {
  auto& defaults = foundation::UserDefaults::standard();
  // Stored before the overlay hides and the delegate is told, so a delegate that asks isRead()
  // from onDidHide() already gets the new answer.
  defaults.setBool(kReadKey, true);
  defaults.synchronize();
  // The overlay may be the last owner of itself once it leaves the window.
  auto keep = sharedAs<PrizeWarningView>();
  hide(false);
  if (auto* d = delegate()) d->onDidHide();
}

bool PrizeWarningView::closeOnBack() { return false; }

// The name must be the one loadFromNib() asks for; both use kInterfaceFile, so they change
// together.
TVAPP_INTERFACE_REGISTRATIONS(PrizeWarningView) {
  ui::Nib::registerBuilder(PrizeWarningView::kInterfaceFile, buildPrizeWarning);
}
