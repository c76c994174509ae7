/*
 * Keeps a button's look in maps keyed by control state and pushes the values for the current state
 * into a label and an image view that are made on demand. Changes to titles, title colours, images
 * and the control state go through refresh(), which updates those two views and asks for a layout
 * pass. layoutSubviews() then places image and title side by side, while sizeThatFits() adds up
 * the same parts to give a natural size.
 */
#include "platform/ui/Button.h"

#include "platform/ui/ImageLoader.h"
#include "platform/ui/RemoteImage.h"

#include <algorithm>

namespace ui {

Button::Button(ButtonType type) : type_(type) {
  if (type == ButtonType::System)
    titleColors_[ControlStateNormal] = Color::rgb255(0, 122, 255);
  else
    titleColors_[ControlStateNormal] = Color::white();
}

Button::Button(const Rect& frame, ButtonType type) : Button(type) { setFrame(frame); }

template <class T>
std::optional<T> Button::pick(const std::map<unsigned, T>& values, unsigned state) {
  // Selected plus highlighted tries its own entry, then selected, then normal. Another state, such
  // as disabled, goes from its own entry straight to normal. An empty result means that normal has
  // no entry either.
  if (auto it = values.find(state); it != values.end()) return it->second;
  if ((state & ControlStateSelected) && (state & ControlStateHighlighted))
    if (auto it = values.find(ControlStateSelected); it != values.end()) return it->second;
  if (auto it = values.find(ControlStateNormal); it != values.end()) return it->second;
  return std::nullopt;
}

void Button::setTitle(std::optional<std::string> title, unsigned state) {
  if (title)
    titles_[state] = *title;
  else
    titles_.erase(state);
  refresh();
}
std::optional<std::string> Button::titleForState(unsigned state) const {
  // An attributed title wins over a plain one, even when it was found only by falling back to the
  // normal state.
  if (auto a = pick(attributedTitles_, state)) return a->string();
  return pick(titles_, state);
}
void Button::setTitleColor(std::optional<Color> color, unsigned state) {
  if (color)
    titleColors_[state] = *color;
  else
    titleColors_.erase(state);
  refresh();
}
std::optional<Color> Button::titleColorForState(unsigned state) const { return pick(titleColors_, state); }
void Button::setAttributedTitle(std::optional<AttributedString> title, unsigned state) {
  if (title)
    attributedTitles_[state] = *title;
  else
    attributedTitles_.erase(state);
  refresh();
}
std::optional<AttributedString> Button::attributedTitleForState(unsigned state) const {
  return pick(attributedTitles_, state);
}
void Button::setImage(ImageRef image, unsigned state) {
  if (image)
    images_[state] = std::move(image);
  else
    images_.erase(state);
  refresh();
}
ImageRef Button::imageForState(unsigned state) const { return pick(images_, state).value_or(nullptr); }
void Button::setBackgroundImage(ImageRef image, unsigned state) {
  if (image)
    backgrounds_[state] = std::move(image);
  else
    backgrounds_.erase(state);
}
ImageRef Button::backgroundImageForState(unsigned state) const { return pick(backgrounds_, state).value_or(nullptr); }

void Button::setBackgroundImageWithUrl(const std::string& url, unsigned state, ImageRef placeholder) {
  // The callback compares its own address with this member, so a late reply for an earlier address
  // is dropped. Storing it before the empty check means that an empty address also calls off a
  // pending picture.
  backgroundUrl_ = url;
  setBackgroundImage(std::move(placeholder), state);
  if (url.empty()) return;
  // shared_from_this() needs a button already owned by a shared_ptr, so this can't be called from
  // a constructor. The weak pointer keeps a slow load from prolonging the button's life.
  std::weak_ptr<View> weak = std::static_pointer_cast<View>(shared_from_this());
  ImageLoader::shared().load(url, {}, [weak, url, state](ImageRef image) {
    auto self = std::static_pointer_cast<Button>(weak.lock());
    if (self && image && self->backgroundUrl_ == url) self->setBackgroundImage(image, state);
  });
}

// The constructor gives the normal state a colour, so white is reached only after that entry has
// been removed.
Color Button::currentTitleColor() const { return titleColorForState(state()).value_or(Color::white()); }

Label& Button::titleLabel() {
  if (!titleLabel_) {
    // The member must be set before refresh() runs: refresh() calls titleLabel() while the label
    // is missing, and would otherwise recurse without end.
    titleLabel_ = std::make_shared<Label>();
    titleLabel_->setFont(Font::systemFont(type_ == ButtonType::System ? 15 : 18));
    titleLabel_->setInternal(true);
    addSubview(titleLabel_);
    refresh();
  }
  return *titleLabel_;
}

ImageView& Button::imageView() {
  if (!imageView_) {
    imageView_ = std::make_shared<ImageView>();
    imageView_->setInternal(true);
    // Index 0 puts the image view ahead of the label in the subview list, whichever of the two was
    // made first.
    insertSubview(imageView_, 0);
    refresh();
  }
  return *imageView_;
}

void Button::setEnabled(bool enabled) {
  // The base class has to take the new value first, because refresh() picks everything by state().
  Control::setEnabled(enabled);
  refresh();
}
void Button::setSelected(bool selected) {
  Control::setSelected(selected);
  refresh();
}
void Button::setHighlighted(bool highlighted) {
  Control::setHighlighted(highlighted);
  refresh();
}

void Button::refresh() {
  if (!titleLabel_ && (!titles_.empty() || !attributedTitles_.empty())) titleLabel();
  if (!imageView_ && !images_.empty()) imageView();
  if (titleLabel_) {
    if (auto a = attributedTitleForState(state()))
      titleLabel_->setAttributedText(*a);
    else
      titleLabel_->setText(currentTitle());
    titleLabel_->setTextColor(currentTitleColor());
    // currentTitle() also covers attributed titles, so this one test hides the label for both
    // kinds.
    titleLabel_->setHidden(currentTitle().empty());
  }
  if (imageView_) {
    imageView_->setImage(currentImage());
    imageView_->setHidden(!currentImage());
  }
  setNeedsLayout();
}

// The proposed size is ignored, and title and image insets don't count. A 60x20 title with a 16x24
// image gives 76x24; a 100x20 background raises that to 100x24, and content insets of 4 on each
// side make it 108x32.
Size Button::sizeThatFits(Size) const {
  Size title = titleLabel_ ? TextMeasurer::size(currentTitle(), titleLabel_->font()) : Size{};
  Size image = currentImage() ? currentImage()->size() : Size{};
  Size size{title.width + image.width, std::max(title.height, image.height)};
  if (auto bg = currentBackgroundImage(); bg && !bg->isEmpty()) {
    size.width = std::max(size.width, bg->size().width);
    size.height = std::max(size.height, bg->size().height);
  }
  size.width += contentInsets_.left + contentInsets_.right;
  size.height += contentInsets_.top + contentInsets_.bottom;
  return size;
}

void Button::layoutSubviews() {
  Rect content = insetRect(bounds(), contentInsets_);
  Size title =
      titleLabel_ && !titleLabel_->isHidden() ? TextMeasurer::size(currentTitle(), titleLabel_->font()) : Size{};
  Size image = imageView_ && currentImage() ? currentImage()->size() : Size{};
  // Capped at the content width, so that a long title can't push the start left of the content
  // area. For 100 points of content, a 20 wide image and a 50 wide title, the total is 70 and
  // centring starts the image at 15 and the title at 35.
  double total = std::min(content.width(), title.width + image.width);
  double x;
  switch (contentHorizontalAlignment()) {
    case ContentHorizontalAlignment::Left: x = content.x(); break;
    case ContentHorizontalAlignment::Right: x = content.maxX() - total; break;
    default: x = content.x() + (content.width() - total) / 2;
  }
  // These insets shift the frame instead of shrinking it: left 6 and right 2 move it 4 points to
  // the right at the same size.
  if (imageView_)
    imageView_->setFrame(
        Rect(x + imageInsets_.left - imageInsets_.right,
             content.y() + (content.height() - image.height) / 2 + imageInsets_.top - imageInsets_.bottom, image.width,
             image.height));
  if (titleLabel_) {
    // The image keeps its width and the title gives way: with 60 points of content, a 20 wide
    // image and a 50 wide title, the label gets 40. The inner max avoids a negative width when the
    // image alone is wider than the content.
    double w = std::min(title.width, std::max(0.0, content.width() - image.width));
    titleLabel_->setFrame(Rect(
        x + image.width + titleInsets_.left - titleInsets_.right,
        content.y() + (content.height() - title.height) / 2 + titleInsets_.top - titleInsets_.bottom, w, title.height));
  }
}

std::string Button::dumpDetails() const {
  std::string s;
  if (auto img = currentImage()) s += " image=" + img->name();
  if (auto bg = currentBackgroundImage()) s += " background=" + bg->name();
  return s + Control::dumpDetails();
}

}  // namespace ui
