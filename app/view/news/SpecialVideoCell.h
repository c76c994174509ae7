#pragma once

#include "view/common/AutoZoomImageView.h"
#include "view/news/SpecialVideoCellDelegate.h"

#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"

#include <memory>

class ContentModel;

// A list row of two content items side by side, each a picture over its title; a missing second
// item leaves its half hidden and untappable. A tap on a half goes to the delegate.
class SpecialVideoCell : public ui::TableViewCell {
 public:
  static constexpr const char* kInterfaceFile = "SpecialVideoCell";
  static constexpr const char* kReuseIdentifier = "SpecialVideoCellIndentifier";
  static constexpr double kMargin = 14;
  static constexpr double kGap = 10;
  static constexpr double kTitleHeight = 40;

  // The row height at a screen width: (W − 38) ÷ 2 × 0.75 + 70.
  static double rowHeight(double screenWidth) { return (screenWidth - 38) * 0.5 * 0.75 + 60 + 10; }

  // One half: the picture, the title and a clear button over both.
  struct Half {
    std::shared_ptr<ui::View> view;
    std::shared_ptr<AutoZoomImageView> imgView;
    std::shared_ptr<ui::Label> titLabel;
    std::shared_ptr<ui::Button> button;
  };
  Half first, second;

  void awakeFromNib() override;
  void updateCell(const std::shared_ptr<ContentModel>& firstItem, const std::shared_ptr<ContentModel>& secondItem);
  std::shared_ptr<SpecialVideoCellDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(const std::shared_ptr<SpecialVideoCellDelegate>& d) { delegate_ = d; }
  const std::shared_ptr<ContentModel>& firstItem() const { return firstItem_; }
  const std::shared_ptr<ContentModel>& secondItem() const { return secondItem_; }

  void touchFirst();
  void touchSecond();

 private:
  static void fill(Half& half, const std::shared_ptr<ContentModel>& item);

  std::weak_ptr<SpecialVideoCellDelegate> delegate_;
  std::shared_ptr<ContentModel> firstItem_, secondItem_;
};
