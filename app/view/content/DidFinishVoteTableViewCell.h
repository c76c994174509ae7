#pragma once

#include "platform/ui/Color.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"

#include <memory>
#include <vector>

class VOVoteOptionsModel;

// A poll option's result: its text, a bar as long as its share of the votes in the palette colour
// of its row, and the share in per cent.
class DidFinishVoteTableViewCell : public ui::TableViewCell {
 public:
  static constexpr const char* kInterfaceFile = "DidFinishVoteTableViewCell";
  static constexpr const char* kReuseIdentifier = "didfinishvote";
  // The screen width less this is the bar of a whole 100 per cent.
  static constexpr double kBarWidthCut = 117;
  static constexpr double kBarLeft = 30;

  using ui::TableViewCell::TableViewCell;
  static std::shared_ptr<DidFinishVoteTableViewCell> loadFromNib();
  // The bar's width for a share at a screen width.
  static double barWidth(double screenWidth, int32_t progress) {
    return (screenWidth - kBarWidthCut) * progress / 100.0;
  }

  std::shared_ptr<ui::Label> itemLabel, colorLabel, scaleLabel, pointLabel;
  double colorLabelWidth = 0;

  void reSetCellWith(const std::vector<std::shared_ptr<VOVoteOptionsModel>>& options,
                     const std::vector<ui::Color>& colors, const ui::IndexPath& indexPath);
  static void makeCornerViewWith(ui::View& view, const ui::Color& color, double radius);
  void layoutSubviews() override;
};
