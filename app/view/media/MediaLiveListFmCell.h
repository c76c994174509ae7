#pragma once

#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"

#include <memory>

class LiveModel;

// A radio station of the live list: its name.
class MediaLiveListFmCell : public ui::TableViewCell {
 public:
  static constexpr const char* kInterfaceFile = "MediaLiveListFmCell";
  static constexpr double kRowHeight = 44;

  using ui::TableViewCell::TableViewCell;

  void updateCell(const std::shared_ptr<LiveModel>& model);

  std::shared_ptr<ui::Label> nameLabel;
};
