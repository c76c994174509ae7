#pragma once

#include "view/common/AutoZoomImageView.h"

#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextInput.h"

#include <functional>
#include <memory>
#include <string>

class ContentModel;

// One post of a live report's feed: the reporter's avatar, name and relative time, the post text,
// and under it one picture (a video shows its picture dimmed, with a play mark) with a button over
// it; a share button at the right.
class LiveGraphicViewCell : public ui::TableViewCell {
 public:
  static constexpr const char* kInterfaceFile = "LiveGraphicViewCell";
  static constexpr double kTextTop = 50;
  // The text and the picture are this much narrower than the screen.
  static constexpr double kContentInset = 65;
  static constexpr double kContentLeft = 50;
  static constexpr double kTextFontSize = 16;
  static constexpr double kLineSpacing = 5;

  // The height the post text needs at a screen width, measured as the cell lays it out.
  static double textHeight(const std::string& content, double screenWidth);
  // The picture's height in the cell: the item's `width` × `height` scaled to the text's width; a
  // picture whose width reads 0 gets a 4:3 box.
  static double pictureHeight(const ContentModel& item, double screenWidth);

  std::shared_ptr<AutoZoomImageView> authImage;
  std::shared_ptr<ui::Label> auth, time;
  std::shared_ptr<ui::TextView> textContentView;
  double textContentViewConstraintHeight = 0;
  std::shared_ptr<ui::View> contentLiveOrImage, contentImageView;
  double imageHigh = 0;
  std::shared_ptr<ui::ImageView> play;
  std::shared_ptr<ui::Button> shareCellBtn, playOrImages;
  // Told the measured text height at every fill.
  std::function<void(double)> rollHighBlock;

  // The picture shown in the picture box (none for an item without one).
  AutoZoomImageView* picture() const { return picture_.get(); }

  void awakeFromNib() override;
  void updateCell(const std::shared_ptr<ContentModel>& item);

 private:
  void layoutParts();

  std::shared_ptr<AutoZoomImageView> picture_;
};
