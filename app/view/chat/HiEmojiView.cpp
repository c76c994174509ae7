/*
 * Lays out a paged grid of emoji buttons and slides it in and out at the foot of its host view,
 * moving an input bar along with it. Loading a list rebuilds the buttons and stores the strings; a
 * tap then finds its string through the button's tag and hands it to the delegate. The panel must
 * come from createWithFixedFrame, since loading and scrolling use the subviews that build makes
 * without checking them.
 */
#include "view/chat/HiEmojiView.h"

#include "platform/ui/Screen.h"

#include <cmath>

namespace {
double emojiPanelWidth() { return ui::Screen::mainBounds().size.width; }
// The application frame: the screen less the status bar.
double emojiHostFallbackHeight() { return ui::Screen::mainBounds().size.height - ui::Screen::kStatusBarHeight; }
}  // namespace

std::shared_ptr<HiEmojiView> HiEmojiView::createWithFixedFrame() {
  auto view =
      std::make_shared<HiEmojiView>(ui::Rect(0, ui::Screen::mainBounds().size.height, emojiPanelWidth(), kHeight));
  view->build();
  return view;
}

HiEmojiView::HiEmojiView(const ui::Rect& frame) : ui::View(frame) {}

void HiEmojiView::build() {
  double w = frame().size.width;
  setBackgroundColor(ui::Color::rgb255(39, 144, 176));
  contentView_ = std::make_shared<ui::ScrollView>(ui::Rect(0, 8, w, 180));
  contentView_->setPagingEnabled(true);
  contentView_->setBounces(false);
  contentView_->setShowsHorizontalScrollIndicator(false);
  contentView_->setShowsVerticalScrollIndicator(false);
  contentView_->setBackgroundColor(ui::Color::clear());
  contentView_->setDelegate(this);
  addSubview(contentView_);
  pagecrl_ = std::make_shared<ui::PageControl>();
  pagecrl_->setFrame({80, 196, 160, 20});
  addSubview(pagecrl_);
}

// Slides are measured in the superview's coordinates, so its height counts once the panel has been
// added to one.
double HiEmojiView::hostHeight() const {
  if (auto* parent = superview()) return parent->frame().size.height;
  return emojiHostFallbackHeight();
}

// In a host 568 high with a bar of 44, the panel's top lands at 352 and the bar's at 308.
void HiEmojiView::showWithView(ui::View* inputBar) {
  lastAnimation_ = "popup";
  double h = hostHeight();
  ui::View::animate(kAnimationDuration, [&] {
    if (inputBar) {
      ui::Rect f = inputBar->frame();
      inputBar->setFrame({0, h - kHeight - f.size.height, f.size.width, f.size.height});
    }
    setFrame({0, h - kHeight, emojiPanelWidth(), kHeight});
  });
}

void HiEmojiView::hideWithView(ui::View* inputBar) {
  lastAnimation_ = "popdown";
  double h = hostHeight();
  ui::View::animate(kAnimationDuration, [&] {
    if (inputBar) {
      ui::Rect f = inputBar->frame();
      inputBar->setFrame({0, h - f.size.height, f.size.width, f.size.height});
    }
    setFrame({0, ui::Screen::mainBounds().size.height, emojiPanelWidth(), kHeight});
  });
}

// An exact comparison holds because showWithView sets the origin from this same expression.
bool HiEmojiView::isShowing() const { return frame().origin.y == hostHeight() - kHeight; }

// Slots run row by row, six to a row. At width 320 a column is 50 wide, so slot 25 is page 1, row
// 0, column 1, at x = 320 + 10 + 50 + 5 = 385.
ui::Rect HiEmojiView::slotFrame(int slot, double width) {
  int page = slot / kSlotsPerPage;
  int row = (slot % kSlotsPerPage) / kColumns;
  int column = slot % kColumns;
  double columnWidth = std::trunc((width - 20) / kColumns);
  return {page * width + 10 + column * columnWidth + (columnWidth - 40) / 2, row * 45 + 10.5, 40, 28};
}

void HiEmojiView::loadEmojiViewByStrArray(const std::vector<std::string>& emoji) {
  emojiStrArray_ = emoji;
  for (auto& b : buttons_) b->removeFromSuperview();
  buttons_.clear();
  double w = frame().size.width;
  auto n = static_cast<int>(emoji.size());
  int pages = (n + kEmojiPerPage - 1) / kEmojiPerPage;
  contentView_->setContentSize({pages * w, contentView_->contentSize().height});
  pagecrl_->setNumberOfPages(pages);
  // One delete key per page joins the emoji: 30 emoji give 2 pages and slots 0 to 31, with deletes
  // at 23 and 31. An empty list gives -1, so no button is made.
  int last = n + pages - 1;
  for (int slot = 0; slot <= last; ++slot) {
    auto button = std::make_shared<ui::Button>(slotFrame(slot, w));
    if ((slot + 1) % kSlotsPerPage == 0 || slot == last) {
      button->setImage(ui::Image::named("ico_delete_nor.png"), ui::ControlStateNormal);
      button->setImage(ui::Image::named("ico_delete_pressed.png"), ui::ControlStateHighlighted);
      button->addTarget(this, &HiEmojiView::delBtnOnClicked, ui::ControlEventTouchUpInside);
    } else {
      // Every earlier page gave one slot to its delete key.
      int index = slot - slot / kSlotsPerPage;
      // With 30 emoji, slot 24 shows emoji 23.
      button->setTitle(emoji[static_cast<size_t>(index)], ui::ControlStateNormal);
      button->titleLabel().setFont(ui::Font::systemFont(26));
      button->setTag(kEmojiTagBase + index);
      button->addTarget(this, &HiEmojiView::emojiBtnOnClicked, ui::ControlEventTouchUpInside);
    }
    contentView_->addSubview(button);
    buttons_.push_back(button);
  }
}

void HiEmojiView::emojiBtnOnClicked(ui::Button* button) {
  if (!button) return;
  int64_t index = button->tag() - kEmojiTagBase;
  // Keeps a tag outside the loaded list from indexing past it.
  if (index < 0 || index >= static_cast<int64_t>(emojiStrArray_.size())) return;
  if (auto d = delegate()) d->didSelectedEmojiCode(emojiStrArray_[static_cast<size_t>(index)]);
}

void HiEmojiView::delBtnOnClicked(ui::Button* button) {
  if (button) button->setHighlighted(true);
  if (auto d = delegate()) d->didReceiveCancel();
}

void HiEmojiView::scrollViewDidScroll(ui::ScrollView& scrollView) {
  double pw = frame().size.width;
  if (pw <= 0) return;
  // The page changes at the halfway point: at width 320, offset 159 gives page 0 and 160 gives
  // page 1.
  pagecrl_->setCurrentPage(static_cast<int64_t>(std::floor((scrollView.contentOffset().x - pw / 2) / pw)) + 1);
}
