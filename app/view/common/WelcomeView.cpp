/*
 * Shows a row of full-screen pictures, one page per name in welcomeImags, and turns them by
 * sideways drags. awakeFromNib picks the picture names, attaches the pan and calls reloadData,
 * which builds the pages through numberOfItemsInSection and cellForItem. From then on the scroll
 * position lives in the frame of contentView_ alone: setOffset moves the row, contentOffset and
 * currentPage read it back. A tap on the last page hides the view and runs the opener kept by
 * ScreenServices, which has to be registered before that tap.
 */
#include "view/common/WelcomeView.h"

#include "lib/DataCenter/DeviceResolution.h"
#include "platform/foundation/Logger.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Nib.h"
#include "platform/ui/Screen.h"
#include "view/common/EditionImages.h"
#include "view/common/ScreenServices.h"

#include <algorithm>
#include <cmath>

namespace {

// The opener is the application object's: its delegate installs it with the welcome pages.
const WelcomeView::Opener& advertStartOpener() { return ScreenServices::current().advertStartOpener(); }

// The interface file: the full-screen view and its paging strip.
ui::Nib::Objects buildWelcomeView(ui::Responder*) {
  ui::Rect screen = ui::Screen::mainBounds();
  auto view = std::make_shared<WelcomeView>(screen);
  view->collectionView = std::make_shared<ui::View>(screen);
  view->collectionView->setClipsToBounds(true);
  view->collectionView->setBackgroundColor(ui::Color::white());
  view->addSubview(view->collectionView);
  return {view};
}

}  // namespace

std::shared_ptr<WelcomeView> WelcomeView::loadFromNib() { return ui::Nib::loadFirst<WelcomeView>(kInterfaceFile); }

void WelcomeView::setAdvertStartOpener(Opener opener) {
  ScreenServices::current().setAdvertStartOpener(std::move(opener));
}

void WelcomeView::awakeFromNib() {
  // The 960-pixel screens have pictures of their own proportions.
  const char* prefix = DeviceResolution::currentResolution() == 1 ? "welcome_960_" : "welcome_";
  welcomeImags.clear();
  for (int i = 1; i <= 4; ++i) welcomeImags.push_back(prefix + std::to_string(i) + ".png");

  ui::Rect screen = ui::Screen::mainBounds();
  setFrame(ui::Rect(0, 0, screen.width(), screen.height()));
  if (!collectionView) {
    foundation::log::error("WelcomeView: the interface file has no collection view");
    return;
  }
  collectionView->setFrame(bounds());
  pagingEnabled_ = true;
  auto pan = std::make_shared<ui::PanGestureRecognizer>();
  pan->addTarget(this, &WelcomeView::onPan);
  collectionView->addGestureRecognizer(pan);
  reloadData();
}

int64_t WelcomeView::numberOfItemsInSection(int64_t) const { return static_cast<int64_t>(welcomeImags.size()); }

ui::Size WelcomeView::sizeForItem(int64_t) const {
  ui::Rect screen = ui::Screen::mainBounds();
  return screen.size;
}

// Page row starts at row times the screen width, so on a 375-point screen row 2 sits at x = 750.
// The tag carries the row to onDidTouchBannerCell.
std::shared_ptr<ui::View> WelcomeView::cellForItem(int64_t row) {
  ui::Size size = sizeForItem(row);
  auto cell = std::make_shared<ui::View>(ui::Rect(static_cast<double>(row) * size.width, 0, size.width, size.height));
  cell->setAccessibilityIdentifier(kCellIdentifier);
  auto imageView = std::make_shared<ui::ImageView>(cell->bounds());
  imageView->setBackgroundColor(ui::Color::rgb255(236, 234, 242, 1));
  imageView->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
  if (row >= 0 && row < static_cast<int64_t>(welcomeImags.size()))
    imageView->setImage(EditionImages::getCurrentBundleFileImage(welcomeImags[static_cast<size_t>(row)]));
  cell->addSubview(imageView);
  cell->setUserInteractionEnabled(true);
  auto tap = std::make_shared<ui::TapGestureRecognizer>();
  tap->addTarget(this, &WelcomeView::onDidTouchBannerCell);
  cell->addGestureRecognizer(tap);
  cell->setTag(row);
  return cell;
}

// Needs collectionView, which awakeFromNib has checked. The row view is made once and kept; the
// old pages are taken off before new ones are added, and the strip goes back to the first page.
void WelcomeView::reloadData() {
  if (!contentView_) {
    contentView_ = std::make_shared<ui::View>();
    collectionView->addSubview(contentView_);
  }
  for (auto& cell : cells_) cell->removeFromSuperview();
  cells_.clear();
  int64_t count = numberOfItemsInSection(0);
  ui::Rect strip = collectionView->bounds();
  contentView_->setFrame(ui::Rect(0, 0, static_cast<double>(count) * strip.width(), strip.height()));
  for (int64_t row = 0; row < count; ++row) {
    cells_.push_back(cellForItem(row));
    contentView_->addSubview(cells_.back());
  }
  setOffset(0);
}

void WelcomeView::onDidTouchBannerCell(ui::TapGestureRecognizer* sender) {
  if (!sender || !sender->view()) return;
  // Tags count from 0: with four pictures only the page tagged 3 passes, and taps on the others do
  // nothing.
  if (sender->view()->tag() + 1 != static_cast<int64_t>(welcomeImags.size())) return;
  hide(false);
  if (auto open = advertStartOpener()) {
    open();
  } else {
    foundation::log::error("WelcomeView: no start-up view is registered to open after the last page");
  }
}

double WelcomeView::contentOffset() const { return contentView_ ? -contentView_->frame().x() : 0; }

int64_t WelcomeView::currentPage() const {
  double width = collectionView ? collectionView->bounds().width() : 0;
  if (width <= 0) return 0;
  // Rounds to the nearest page: at a width of 375 an offset of 560 (1.49 pages) is page 1 and 570
  // (1.52 pages) is page 2.
  return static_cast<int64_t>(std::lround(contentOffset() / width));
}

void WelcomeView::scrollToPage(int64_t page) {
  if (!collectionView) return;
  // Held at 0 when there are no pictures, because std::clamp needs an upper bound that is not
  // below the lower one.
  int64_t last = std::max<int64_t>(0, numberOfItemsInSection(0) - 1);
  setOffset(static_cast<double>(std::clamp<int64_t>(page, 0, last)) * collectionView->bounds().width());
}

// Holds the offset between 0 and the last page's left edge, so a drag cannot pull the row past
// either end. Four pages of 375 give a maximum of 1125.
void WelcomeView::setOffset(double x) {
  if (!contentView_) return;
  double width = collectionView->bounds().width();
  double maxX = std::max(0.0, static_cast<double>(numberOfItemsInSection(0) - 1) * width);
  ui::Rect f = contentView_->frame();
  contentView_->setFrame(ui::Rect(-std::clamp(x, 0.0, maxX), 0, f.width(), f.height()));
}

void WelcomeView::onPan(ui::PanGestureRecognizer* pan) {
  if (!pan || !collectionView) return;
  double dx = pan->translationInView(collectionView.get()).x;
  switch (pan->state()) {
    case ui::GestureState::Began:
      // The starting offset is kept for the whole drag: the later steps subtract the full
      // translation from it, not from the offset of the step before.
      panStartOffset_ = contentOffset();
      setOffset(panStartOffset_ - dx);
      break;
    case ui::GestureState::Changed: setOffset(panStartOffset_ - dx); break;
    case ui::GestureState::Ended:
    case ui::GestureState::Cancelled: {
      double width = collectionView->bounds().width();
      // The page is taken from where the drag began, not from where it ended, so one drag turns
      // one page at most. From offset 375, dx = -60 goes to page 2, while dx = -40 or a cancelled
      // drag returns to page 1.
      int64_t page = width > 0 ? static_cast<int64_t>(std::lround(panStartOffset_ / width)) : 0;
      if (pan->state() == ui::GestureState::Ended) {
        if (dx <= -kPageTurnDistance) ++page;
        if (dx >= kPageTurnDistance) --page;
      }
      scrollToPage(page);
      break;
    }
    default: break;
  }
}

bool WelcomeView::closeOnBack() {
  // The pages are gone through to their last one: there is no screen beneath to go back to yet.
  return false;
}

TVAPP_INTERFACE_REGISTRATIONS(WelcomeView) { ui::Nib::registerBuilder(WelcomeView::kInterfaceFile, buildWelcomeView); }
