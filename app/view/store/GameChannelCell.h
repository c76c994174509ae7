#pragma once

#include "lib/DataCenter/models/store/GameChannelModel.h"

#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"

#include <memory>

// A row of the channel chooser: the channel's short code and its name.
class GameChannelCell : public ui::TableViewCell {
 public:
  static constexpr const char* kInterfaceFile = "GameChannelCell";

  using ui::TableViewCell::TableViewCell;
  static std::shared_ptr<GameChannelCell> loadFromNib();
  void updateCell(const GameChannelModel& channel);

  std::shared_ptr<ui::Label> channelCode, channelName;
};
