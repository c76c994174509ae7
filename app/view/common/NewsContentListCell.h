#pragma once

#include "view/common/AutoZoomImageView.h"

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"

#include <memory>
#include <string>

class ContentModel;

// The standard row of every content list: thumbnail at the left, title, the item's age and small
// badges for picture sets, video and audio on the date line.
class NewsContentListCell : public ui::TableViewCell {
 public:
  static constexpr const char* kInterfaceFile = "NewsContentListCell";
  static constexpr const char* kReuseIdentifier = "NewsContentListCellIdentifier";
  static constexpr double kRowHeight = 89;
  static constexpr double kBadgeStep = 22;
  static constexpr double kBadgeWidth = 17.5;
  static constexpr int64_t kCheckTag = 550;

  std::shared_ptr<AutoZoomImageView> imgView;
  std::shared_ptr<ui::Label> titLabel, dateLabel, line;
  std::shared_ptr<ui::View> bsView;
  std::shared_ptr<ui::ImageView> tjBsView, spBsView, ypBsView;

  void awakeFromNib() override;
  void updateCell(const std::shared_ptr<ContentModel>& item);
  void setSelected(bool selected, bool animated) override;

  // The time a row shows for an item: its `adddate` when set, else the later of `updatetime` and
  // `inputtime`.
  static int64_t rowDate(const ContentModel& item);
};
