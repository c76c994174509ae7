/*
 * Builds a two-line table row in code and fills it from a channel model. Registering the builder
 * under the interface file's name is what lets loadFromNib find it.
 */
#include "view/store/GameChannelCell.h"

#include "platform/ui/Nib.h"

namespace {

ui::Nib::Objects buildGameChannelCell(ui::Responder*) {
  auto cell = std::make_shared<GameChannelCell>(ui::TableViewCellStyle::Default);
  cell->setFrame(ui::Rect(0, 0, 130, 62));
  cell->channelCode = std::make_shared<ui::Label>(ui::Rect(12, 11, 106, 20));
  cell->channelCode->setFont(ui::Font::boldSystemFont(16));
  cell->channelCode->setTextColor(ui::Color::rgb255(211, 38, 43));
  cell->channelName = std::make_shared<ui::Label>(ui::Rect(12, 33, 106, 18));
  cell->channelName->setFont(ui::Font::systemFont(14));
  cell->channelName->setTextColor(ui::Color::rgb255(85, 85, 85));
  // The labels go into the cell's content view, and the cell's outlets keep them reachable for
  // updateCell.
  cell->contentView().addSubview(cell->channelCode);
  cell->contentView().addSubview(cell->channelName);
  return {cell};
}

}  // namespace

std::shared_ptr<GameChannelCell> GameChannelCell::loadFromNib() {
  return ui::Nib::loadFirst<GameChannelCell>(kInterfaceFile);
}

void GameChannelCell::updateCell(const GameChannelModel& channel) {
  // A missing value sets an empty text, so nothing from an earlier channel stays. A cell made
  // without the builder has no labels, hence the checks.
  if (channelCode) channelCode->setText(channel.fc_short.value_or(""));
  if (channelName) channelName->setText(channel.fc_name.value_or(""));
}

TVAPP_INTERFACE_REGISTRATIONS(GameChannelCell) {
  ui::Nib::registerBuilder(GameChannelCell::kInterfaceFile, buildGameChannelCell);
}
