#pragma once

#include "platform/ui/Image.h"
#include "platform/ui/View.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ui {

// An item of a navigation bar or a toolbar: a custom view, a fixed or flexible space, or a plain
// titled (or pictured) item with an action.
class BarButtonItem {
 public:
  enum class Kind { CustomView, FixedSpace, FlexibleSpace, Title, Image };

  static std::shared_ptr<BarButtonItem> withCustomView(std::shared_ptr<View> view);
  static std::shared_ptr<BarButtonItem> fixedSpace(double width);
  static std::shared_ptr<BarButtonItem> flexibleSpace();
  static std::shared_ptr<BarButtonItem> withTitle(std::string title, std::function<void()> action = {});
  static std::shared_ptr<BarButtonItem> withImage(ImageRef image, std::function<void()> action = {});

  Kind kind() const { return kind_; }
  const std::shared_ptr<View>& customView() const { return customView_; }
  double width() const { return width_; }
  void setWidth(double w) { width_ = w; }
  const std::string& title() const { return title_; }
  void setTitle(std::string t) { title_ = std::move(t); }
  const ImageRef& image() const { return image_; }
  const std::function<void()>& action() const { return action_; }
  bool isEnabled() const { return enabled_; }
  void setEnabled(bool e) { enabled_ = e; }
  int64_t tag() const { return tag_; }
  void setTag(int64_t t) { tag_ = t; }

  // The view that stands for the item on its bar: the custom view, or a button the bar makes for a
  // titled or pictured item; null for spaces.
  std::shared_ptr<View> barView();

 private:
  Kind kind_ = Kind::Title;
  std::shared_ptr<View> customView_;
  std::shared_ptr<View> madeView_;
  std::string title_;
  ImageRef image_;
  std::function<void()> action_;
  double width_ = 0;
  int64_t tag_ = 0;
  bool enabled_ = true;
};

using BarButtonItemRef = std::shared_ptr<BarButtonItem>;

// What a screen puts on the navigation bar while it is on top.
class NavigationItem {
 public:
  const std::string& title() const { return title_; }
  void setTitle(std::string t);
  const std::shared_ptr<View>& titleView() const { return titleView_; }
  void setTitleView(std::shared_ptr<View> v);
  const std::vector<BarButtonItemRef>& leftBarButtonItems() const { return left_; }
  void setLeftBarButtonItems(std::vector<BarButtonItemRef> items);
  void setLeftBarButtonItem(BarButtonItemRef item);
  const std::vector<BarButtonItemRef>& rightBarButtonItems() const { return right_; }
  void setRightBarButtonItems(std::vector<BarButtonItemRef> items);
  void setRightBarButtonItem(BarButtonItemRef item);
  BarButtonItemRef rightBarButtonItemForTesting() const { return right_.empty() ? nullptr : right_.front(); }
  bool hidesBackButton() const { return hidesBack_; }
  void setHidesBackButton(bool h);
  const BarButtonItemRef& backBarButtonItem() const { return back_; }

  // The bar showing the item listens here.
  void setChangeHandler(std::function<void()> handler) { changed_ = std::move(handler); }

 private:
  void changed() {
    if (changed_) changed_();
  }
  std::string title_;
  std::shared_ptr<View> titleView_;
  std::vector<BarButtonItemRef> left_, right_;
  BarButtonItemRef back_;
  std::function<void()> changed_;
  bool hidesBack_ = false;
};

using NavigationItemRef = std::shared_ptr<NavigationItem>;

}  // namespace ui
