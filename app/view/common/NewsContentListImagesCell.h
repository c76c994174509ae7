#pragma once

#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"

#include <memory>

class ContentModel;

// The picture-set row of every content list: the title over the set's first three pictures.
class NewsContentListImagesCell : public ui::TableViewCell {
 public:
  static constexpr const char* kInterfaceFile = "NewsContentListImagesCell";
  static constexpr const char* kReuseIdentifier = "NewsContentListImagesCellIdentifier";
  static constexpr int64_t kCheckTag = 550;

  std::shared_ptr<ui::View> titleView;
  std::shared_ptr<ui::Label> titLabel, line;
  std::shared_ptr<ui::View> fisImageView, secImageView, thirImageView;

  void awakeFromNib() override;
  void updateCell(const std::shared_ptr<ContentModel>& item);
  void setSelected(bool selected, bool animated) override;
  // The three pictures share the content's width, which narrows for the editing circle.
  void layoutSubviews() override;

  // The row height at a screen width: (W − 30) ÷ 3 × 0.75 + 50.
  static double rowHeight(double screenWidth) { return (screenWidth - 30) / 3 * 0.75 + 50; }
};
