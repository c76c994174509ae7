#pragma once

#include "platform/ui/AttributedString.h"
#include "platform/ui/Control.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

#include <map>
#include <optional>

namespace ui {

enum class ButtonType { Custom, System };

// A button with a title, a title colour, an image and a background image per state. A state
// without its own value shows the normal state's (selected+highlighted falls back to selected).
class Button : public Control {
 public:
  explicit Button(ButtonType type = ButtonType::Custom);
  explicit Button(const Rect& frame, ButtonType type = ButtonType::Custom);
  static std::shared_ptr<Button> withType(ButtonType type) { return std::make_shared<Button>(type); }

  ButtonType buttonType() const { return type_; }

  void setTitle(std::optional<std::string> title, unsigned state);
  std::optional<std::string> titleForState(unsigned state) const;
  void setTitleColor(std::optional<Color> color, unsigned state);
  std::optional<Color> titleColorForState(unsigned state) const;
  void setAttributedTitle(std::optional<AttributedString> title, unsigned state);
  std::optional<AttributedString> attributedTitleForState(unsigned state) const;
  void setImage(ImageRef image, unsigned state);
  ImageRef imageForState(unsigned state) const;
  void setBackgroundImage(ImageRef image, unsigned state);
  ImageRef backgroundImageForState(unsigned state) const;
  // Shows the placeholder as the state's background image, then the picture from the address once
  // the image fetcher has it.
  void setBackgroundImageWithUrl(const std::string& url, unsigned state, ImageRef placeholder);

  // What the button shows in its current state.
  std::string currentTitle() const { return titleForState(state()).value_or(""); }
  Color currentTitleColor() const;
  ImageRef currentImage() const { return imageForState(state()); }
  ImageRef currentBackgroundImage() const { return backgroundImageForState(state()); }

  // The label and the image view inside the button (made on first use).
  Label& titleLabel();
  ImageView& imageView();
  void setContentEdgeInsets(EdgeInsets i) { contentInsets_ = i; }
  void setTitleEdgeInsets(EdgeInsets i) { titleInsets_ = i; }
  void setImageEdgeInsets(EdgeInsets i) { imageInsets_ = i; }

  void setEnabled(bool enabled) override;
  void setSelected(bool selected) override;
  void setHighlighted(bool highlighted) override;

  // Title width in the title font plus the image, and the taller of the two (or the background
  // image's size when larger), plus the content insets.
  Size sizeThatFits(Size size) const override;
  void layoutSubviews() override;
  std::string displayedText() const override { return currentTitle(); }
  std::string dumpDetails() const override;

 private:
  template <class T>
  static std::optional<T> pick(const std::map<unsigned, T>& values, unsigned state);
  void refresh();

  ButtonType type_;
  std::map<unsigned, std::string> titles_;
  std::map<unsigned, Color> titleColors_;
  std::map<unsigned, AttributedString> attributedTitles_;
  std::map<unsigned, ImageRef> images_, backgrounds_;
  std::shared_ptr<Label> titleLabel_;
  std::shared_ptr<ImageView> imageView_;
  std::string backgroundUrl_;
  EdgeInsets contentInsets_, titleInsets_, imageInsets_;
};

}  // namespace ui
