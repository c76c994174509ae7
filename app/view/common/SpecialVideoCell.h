#pragma once

#include "view/common/AutoZoomImageView.h"
#include "view/common/SpecialVideoCellDelegate.h"

#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"

#include <memory>

class ContentModel;

// A list row of two content items side by side, each a thumbnail (with a play mark for a video)
// over its title; a missing second item leaves its half hidden and untappable. A tap on a half goes
// to the delegate.
class SpecialVideoCell : public ui::TableViewCell {
 public:
  static constexpr const char* kInterfaceFile = "SpecialVideoCell";
  static constexpr const char* kReuseIdentifier = "SpecialVideoCellIndentifier";
  static constexpr const char* kPlayPicture = "slide_play";
  static constexpr const char* kPlaceholder = "news_bj_1";
  // The halves sit 14 pt from the edges and from each other, 10 pt below the row's top.
  static constexpr double kMargin = 14;
  static constexpr double kGap = 14;
  static constexpr double kTop = 10;
  // Below the thumbnail the item's area keeps this much for the title.
  static constexpr double kTitleArea = 60;

  // The thumbnail of a half at a screen width: (W − 42) ÷ 2 wide, (W − 42) × 0.375 high.
  static double thumbWidth(double screenWidth) { return (screenWidth - 42) / 2; }
  static double thumbHeight(double screenWidth) { return (screenWidth - 42) * 0.375; }

  // One half. In the interface file's terms: the item's area (`firestItemView`/`secondItemView`),
  // the thumbnail background (`firstBGView`), the picture view the cell puts at the back of it
  // (`firstImgView`), the play mark (`firstPlayImageView`), the title (`firstItemTitleLabel`), the
  // button over the item (`firstItemBtn`), and the heights of the background
  // (`thumbBGViewHeightConstraint`) and of the area (`firestItemViewHeightConstraint`).
  struct Half {
    std::shared_ptr<ui::View> view;
    std::shared_ptr<ui::View> bgView;
    std::shared_ptr<AutoZoomImageView> imgView;
    std::shared_ptr<ui::ImageView> playImageView;
    std::shared_ptr<ui::Label> titLabel;
    std::shared_ptr<ui::Button> button;
    double bgViewHeightConstraint = 0;
    double viewHeightConstraint = 0;
  };
  Half first, second;

  void awakeFromNib() override;
  // Shows one or two items (none for the second leaves its half hidden and its button off).
  void updateCell(const std::shared_ptr<ContentModel>& firstItem, const std::shared_ptr<ContentModel>& secondItem);
  std::shared_ptr<SpecialVideoCellDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(const std::shared_ptr<SpecialVideoCellDelegate>& d) { delegate_ = d; }
  const std::shared_ptr<ContentModel>& firstItem() const { return firstItem_; }
  const std::shared_ptr<ContentModel>& secondItem() const { return secondItem_; }

  // The buttons' actions (`touchFirstItem:` and `secondFirstItem:`).
  void touchFirst();
  void touchSecond();

 private:
  static void fill(Half& half, const std::shared_ptr<ContentModel>& item);
  // Applies a half's two height constraints to its views.
  static void applyHeights(Half& half);

  std::weak_ptr<SpecialVideoCellDelegate> delegate_;
  std::shared_ptr<ContentModel> firstItem_, secondItem_;
};
