/*
 * Turns bar items into views and arranges them in a navigation bar or a toolbar. The bar listens
 * to its top item through a change handler set in setItems; that handler, like a new title colour
 * or font, leads to refresh, which gathers the views into left_, right_ and title_ and then has
 * layoutSubviews place them. The title comes last in the layout because it takes the room the
 * items leave. A bar must be owned by a shared_ptr before it is given items, as it hands out weak
 * references to itself. The toolbar follows the same steps with a single row.
 */
#include "platform/ui/NavigationBar.h"

#include "platform/ui/Screen.h"

#include <algorithm>

namespace ui {

// BarButtonItem

BarButtonItemRef BarButtonItem::withCustomView(std::shared_ptr<View> view) {
  auto item = std::make_shared<BarButtonItem>();
  item->kind_ = Kind::CustomView;
  item->customView_ = std::move(view);
  return item;
}

BarButtonItemRef BarButtonItem::fixedSpace(double width) {
  auto item = std::make_shared<BarButtonItem>();
  item->kind_ = Kind::FixedSpace;
  item->width_ = width;
  return item;
}

BarButtonItemRef BarButtonItem::flexibleSpace() {
  auto item = std::make_shared<BarButtonItem>();
  item->kind_ = Kind::FlexibleSpace;
  return item;
}

BarButtonItemRef BarButtonItem::withTitle(std::string title, std::function<void()> action) {
  auto item = std::make_shared<BarButtonItem>();
  item->kind_ = Kind::Title;
  item->title_ = std::move(title);
  item->action_ = std::move(action);
  return item;
}

BarButtonItemRef BarButtonItem::withImage(ImageRef image, std::function<void()> action) {
  auto item = std::make_shared<BarButtonItem>();
  item->kind_ = Kind::Image;
  item->image_ = std::move(image);
  item->action_ = std::move(action);
  return item;
}

// Spaces have no view, and callers must expect null for them. The button for a title or image is
// made on the first call and then reused, so repeated refreshes and layouts deal with the same
// view and keep the size found here.
std::shared_ptr<View> BarButtonItem::barView() {
  switch (kind_) {
    case Kind::CustomView: return customView_;
    case Kind::FixedSpace:
    case Kind::FlexibleSpace: return nullptr;
    default: break;
  }
  if (!madeView_) {
    auto button = std::make_shared<Button>(ButtonType::System);
    if (kind_ == Kind::Title)
      button->setTitle(title_, ControlStateNormal);
    else
      button->setImage(image_, ControlStateNormal);
    button->titleLabel().setFont(Font::systemFont(17));
    button->sizeToFit();
    button->setEnabled(enabled_);
    button->addTarget(
        this,
        [this](Control*, const Event*) {
          // The action is looked up at the tap, and an item without one simply does nothing.
          if (action_) action_();
        },
        ControlEventTouchUpInside);
    madeView_ = button;
  }
  return madeView_;
}

// NavigationItem

void NavigationItem::setTitle(std::string t) {
  title_ = std::move(t);
  changed();
}
void NavigationItem::setTitleView(std::shared_ptr<View> v) {
  titleView_ = std::move(v);
  changed();
}
void NavigationItem::setLeftBarButtonItems(std::vector<BarButtonItemRef> items) {
  left_ = std::move(items);
  changed();
}
void NavigationItem::setLeftBarButtonItem(BarButtonItemRef item) {
  left_.clear();
  // A null item leaves the side empty.
  if (item) left_.push_back(std::move(item));
  changed();
}
void NavigationItem::setRightBarButtonItems(std::vector<BarButtonItemRef> items) {
  right_ = std::move(items);
  changed();
}
void NavigationItem::setRightBarButtonItem(BarButtonItemRef item) {
  right_.clear();
  if (item) right_.push_back(std::move(item));
  changed();
}
void NavigationItem::setHidesBackButton(bool h) {
  hidesBack_ = h;
  changed();
}

// NavigationBar

NavigationBar::NavigationBar() { setFrame(Rect(0, Screen::kStatusBarHeight, Screen::mainBounds().width(), kHeight)); }

void NavigationBar::setItems(std::vector<NavigationItemRef> items) {
  // The old items let go of the bar first; otherwise one that is no longer on top would still
  // cause a refresh when it changes.
  for (auto& item : items_) item->setChangeHandler({});
  items_ = std::move(items);
  if (auto top = topItem()) {
    // The item may outlive the bar, so the handler holds it weakly and does not keep it alive.
    std::weak_ptr<View> weak = std::static_pointer_cast<View>(shared_from_this());
    top->setChangeHandler([weak] {
      if (auto bar = std::static_pointer_cast<NavigationBar>(weak.lock())) bar->refresh();
    });
  }
  refresh();
}

void NavigationBar::setTranslucent(bool t) {
  translucent_ = t;
  // The navigation controller's content starts under a translucent bar but may start below an
  // opaque one, so it is the superview that needs a new layout.
  if (auto* super = superview()) super->setNeedsLayout();
}

void NavigationBar::setBackgroundImage(ImageRef image, int metrics) {
  if (image)
    backgrounds_[metrics] = std::move(image);
  else
    backgrounds_.erase(metrics);
}

ImageRef NavigationBar::backgroundImage(int metrics) const {
  auto it = backgrounds_.find(metrics);
  // There is no falling back to the default metrics: a kind without its own image gives null.
  return it == backgrounds_.end() ? nullptr : it->second;
}

void NavigationBar::setTitleColor(const Color& c) {
  titleColor_ = c;
  refresh();
}

void NavigationBar::setTitleFont(const Font& f) {
  titleFont_ = f;
  refresh();
}

void NavigationBar::refresh() {
  for (auto& v : shown_)
    if (v->superview() == this) v->removeFromSuperview();
  shown_.clear();
  left_.clear();
  right_.clear();
  // The former title is kept for the comparison below, which tells a title view shown again from a
  // new one.
  auto previousTitle = std::move(title_);
  title_.reset();
  auto top = topItem();
  if (!top) return;
  auto show = [this](const std::shared_ptr<View>& v) {
    if (!v) return;
    addSubview(v);
    shown_.push_back(v);
  };
  for (auto& item : top->leftBarButtonItems()) {
    auto v = item->barView();
    // Spaces are recorded too, with a null view, because the layout needs their widths.
    left_.emplace_back(item, v);
    show(v);
  }
  // The back button is kept between refreshes and only its title and size are renewed. It looks up
  // backAction_ at the tap, so the action may be set or changed after the button exists.
  if (top->leftBarButtonItems().empty() && backItem() && !top->hidesBackButton()) {
    if (!backButton_) {
      backButton_ = std::make_shared<Button>(ButtonType::System);
      backButton_->titleLabel().setFont(Font::systemFont(17));
      std::weak_ptr<View> weak = std::static_pointer_cast<View>(shared_from_this());
      backButton_->addTarget(
          this,
          [weak](Control*, const Event*) {
            if (auto bar = std::static_pointer_cast<NavigationBar>(weak.lock()); bar && bar->backAction_)
              bar->backAction_();
          },
          ControlEventTouchUpInside);
    }
    auto back = backItem();
    std::string title = back->backBarButtonItem() ? back->backBarButtonItem()->title()
                                                  : (back->title().empty() ? "Back" : back->title());
    backButton_->setTitle(title, ControlStateNormal);
    backButton_->sizeToFit();
    // The back button has no item behind it, which is why the layout checks for a null item.
    left_.emplace_back(nullptr, backButton_);
    show(backButton_);
  }
  for (auto& item : top->rightBarButtonItems()) {
    auto v = item->barView();
    right_.emplace_back(item, v);
    show(v);
  }
  if (top->titleView()) {
    title_ = top->titleView();
  } else if (!top->title().empty()) {
    auto label = std::make_shared<Label>();
    label->setText(top->title());
    label->setFont(titleFont_);
    label->setTextColor(titleColor_);
    label->sizeToFit();
    title_ = label;
  }
  // A title view this bar narrowed keeps its own size for the next layout.
  if (title_ && !(title_ == previousTitle && title_->frame().width() == titleWidth_)) {
    titleSize_ = title_->frame().size;
    titleWidth_ = titleSize_.width;
  }
  show(title_);
  setNeedsLayout();
  layoutIfNeeded();
}

void NavigationBar::layoutSubviews() {
  double h = bounds().height();
  double x = kMargin;
  double leftEnd = kMargin;
  for (auto& [item, view] : left_) {
    if (item && item->kind() == BarButtonItem::Kind::FixedSpace) {
      x += item->width();
      continue;
    }
    if (!view) continue;
    Size s = view->frame().size;
    view->setFrame(Rect(x, (h - s.height) / 2, s.width, s.height));
    x += s.width + kItemSpacing;
    // leftEnd includes the gap after the item: a button 40 wide at 16 puts it at 64. A fixed space
    // moves x alone, so one after the last item takes no room from the title.
    leftEnd = x;
  }
  double r = bounds().width() - kMargin;
  double rightStart = r;
  // The first right item stands outermost and the following ones go inwards.
  for (auto& [item, view] : right_) {
    if (item && item->kind() == BarButtonItem::Kind::FixedSpace) {
      r -= item->width();
      continue;
    }
    if (!view) continue;
    Size s = view->frame().size;
    view->setFrame(Rect(r - s.width, (h - s.height) / 2, s.width, s.height));
    r -= s.width + kItemSpacing;
    rightStart = r;
  }
  if (title_) {
    // The title keeps the size it came with while it fits between the items: centred on the bar,
    // or moved aside from the items. A longer one is narrowed to the space between them (a label
    // then cuts its text with an ellipsis), so it never covers a button.
    if (title_->frame().width() != titleWidth_) titleSize_ = title_->frame().size;
    double space = std::max(0.0, rightStart - leftEnd);
    double width = std::min(titleSize_.width, space);
    // On a bar 320 wide with items ending at 120 and none on the right, a title of 150 would be
    // centred at 85; the clamp moves it to 120. Width must be capped by space beforehand, as clamp
    // needs its lower bound not above the upper.
    double tx = std::clamp((bounds().width() - width) / 2, leftEnd, leftEnd + space - width);
    titleWidth_ = width;
    title_->setFrame(Rect(tx, (h - titleSize_.height) / 2, width, titleSize_.height));
  }
}

std::string NavigationBar::dumpDetails() const {
  std::string s;
  // Only the image for the default metrics is named, and each part starts with a space so that it
  // can follow other text.
  if (auto bg = backgroundImage(0)) s += " background=" + bg->name();
  if (shadowImage_) s += " shadow=" + shadowImage_->name();
  s += translucent_ ? " translucent" : " opaque";
  return s;
}

// Toolbar

void Toolbar::setItems(std::vector<BarButtonItemRef> items) {
  for (auto& v : shown_)
    if (v->superview() == this) v->removeFromSuperview();
  shown_.clear();
  items_ = std::move(items);
  for (auto& item : items_)
    if (auto v = item->barView()) {
      addSubview(v);
      shown_.push_back(v);
    }
  setNeedsLayout();
  layoutIfNeeded();
}

// Two passes are needed, since a flexible space has no width until the others are summed. On a
// toolbar 320 wide, two buttons of 50 around one flexible space leave 320 - 32 - 100 = 188, so the
// second starts at 254 and ends at the margin.
void Toolbar::layoutSubviews() {
  double fixed = 0;
  int flexible = 0;
  for (auto& item : items_) {
    if (item->kind() == BarButtonItem::Kind::FlexibleSpace)
      ++flexible;
    else if (item->kind() == BarButtonItem::Kind::FixedSpace)
      fixed += item->width();
    else if (auto v = item->barView())
      fixed += v->frame().width();
  }
  // When the items are too wide the flexible spaces shrink to nothing, and the row runs on past
  // the right margin.
  double spare = std::max(0.0, bounds().width() - 2 * kMargin - fixed);
  double x = kMargin;
  for (auto& item : items_) {
    if (item->kind() == BarButtonItem::Kind::FlexibleSpace) {
      x += flexible ? spare / flexible : 0;
    } else if (item->kind() == BarButtonItem::Kind::FixedSpace) {
      x += item->width();
    } else if (auto v = item->barView()) {
      Size s = v->frame().size;
      v->setFrame(Rect(x, (bounds().height() - s.height) / 2, s.width, s.height));
      x += s.width;
    }
  }
}

}  // namespace ui
