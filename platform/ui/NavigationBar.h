#pragma once

#include "platform/ui/BarItems.h"
#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

#include <map>
#include <optional>

namespace ui {

// The bar at the top of a navigation controller. It shows its top item: the left items from the
// left margin (16 pt; a fixed space moves the next item by its width, items are 8 pt apart), the
// right items from the right margin inwards, and the title view (or a title label) in the centre,
// narrowed to the space between the items when it is wider.
// With no left items and an item below, it shows a back button that pops.
class NavigationBar : public View {
 public:
  static constexpr double kHeight = 44;
  static constexpr double kMargin = 16;
  static constexpr double kItemSpacing = 8;

  NavigationBar();

  const std::vector<NavigationItemRef>& items() const { return items_; }
  NavigationItemRef topItem() const { return items_.empty() ? nullptr : items_.back(); }
  NavigationItemRef backItem() const { return items_.size() < 2 ? nullptr : items_[items_.size() - 2]; }
  void setItems(std::vector<NavigationItemRef> items);

  bool isTranslucent() const { return translucent_; }
  void setTranslucent(bool t);
  // Background image per bar metrics (0: default).
  void setBackgroundImage(ImageRef image, int metrics = 0);
  ImageRef backgroundImage(int metrics = 0) const;
  const ImageRef& shadowImage() const { return shadowImage_; }
  void setShadowImage(ImageRef image) { shadowImage_ = std::move(image); }
  const std::optional<Color>& barTintColor() const { return barTint_; }
  void setBarTintColor(std::optional<Color> c) { barTint_ = std::move(c); }
  const std::optional<Color>& tintColor() const { return tint_; }
  void setTintColor(std::optional<Color> c) { tint_ = std::move(c); }
  // Title text attributes.
  const Color& titleColor() const { return titleColor_; }
  void setTitleColor(const Color& c);
  const Font& titleFont() const { return titleFont_; }
  void setTitleFont(const Font& f);
  int barStyle() const { return barStyle_; }
  void setBarStyle(int s) { barStyle_ = s; }

  // What the platform back button does (the navigation controller pops).
  void setBackAction(std::function<void()> action) { backAction_ = std::move(action); }

  // Rebuilds the shown views from the top item.
  void refresh();
  void layoutSubviews() override;
  std::string dumpDetails() const override;

 private:
  std::vector<NavigationItemRef> items_;
  std::vector<std::shared_ptr<View>> shown_;
  std::vector<std::pair<BarButtonItemRef, std::shared_ptr<View>>> left_, right_;
  std::shared_ptr<View> title_;
  // The title's own size, and the width the layout last gave it (narrowed when it does not fit).
  Size titleSize_;
  double titleWidth_ = 0;
  std::shared_ptr<Button> backButton_;
  std::map<int, ImageRef> backgrounds_;
  ImageRef shadowImage_;
  std::optional<Color> barTint_, tint_;
  Color titleColor_ = Color::black();
  Font titleFont_ = Font::boldSystemFont(17);
  std::function<void()> backAction_;
  int barStyle_ = 0;
  bool translucent_ = true;
};

// A bar of items (flexible spaces share what is left), used as a keyboard's accessory bar.
class Toolbar : public View {
 public:
  static constexpr double kMargin = 16;
  Toolbar() = default;
  explicit Toolbar(const Rect& frame) { setFrame(frame); }
  const std::vector<BarButtonItemRef>& items() const { return items_; }
  void setItems(std::vector<BarButtonItemRef> items);
  void layoutSubviews() override;

 private:
  std::vector<BarButtonItemRef> items_;
  std::vector<std::shared_ptr<View>> shown_;
};

}  // namespace ui
