/*
 * Builds and fills one row of a programme schedule, for television and for radio. A nib builder
 * makes the cell and its three labels, and the two update methods reduce their different inputs to
 * the same plain values for one shared drawing step. That step asks the programme clock for a
 * state at NetService's current date and derives the colours and the flag from it. The state is
 * taken once, at filling, so a row on screen does not change by itself as time passes.
 */
#include "view/media/MediaPlaybillListCell.h"

#include "lib/DataCenter/class/netService/NetService.h"
#include "lib/DataCenter/models/media/BillcontentModel.h"
#include "lib/DataCenter/models/media/LiveModel.h"
#include "view/media/ProgrammeClock.h"

#include "platform/ui/Nib.h"
#include "platform/ui/Screen.h"

namespace {

// The interface file: time on the left, the name beside it, the flag at the right edge.
ui::Nib::Objects buildMediaPlaybillListCell(ui::Responder*) {
  const double width = ui::Screen::mainBounds().width();
  auto cell = std::make_shared<MediaPlaybillListCell>(ui::TableViewCellStyle::Default, "cell");
  cell->setFrame(ui::Rect(0, 0, width, MediaPlaybillListCell::kRowHeight));
  cell->setSelectionStyle(ui::TableViewCellSelectionStyle::Gray);
  auto time = std::make_shared<ui::Label>(ui::Rect(15, 12, 50, 20));
  time->setFont(ui::Font::systemFont(15));
  auto name = std::make_shared<ui::Label>(ui::Rect(70, 12, width - 140, 20));
  name->setFont(ui::Font::systemFont(15));
  // The name ends 70 points from the right edge and the flag starts 60 from it. At a width of 375
  // the name spans 70 to 305 and the flag 315 to 360.
  auto flag = std::make_shared<ui::Label>(ui::Rect(width - 60, 12, 45, 20));
  flag->setFont(ui::Font::systemFont(13));
  flag->setTextAlignment(ui::TextAlignment::Center);
  // The cell holds its labels weakly, so the content view has to own them before these local
  // pointers go out of scope.
  cell->contentView().addSubview(time);
  cell->contentView().addSubview(name);
  cell->contentView().addSubview(flag);
  cell->setTimeLabel(time);
  cell->setNameLabel(name);
  cell->setFlagLabel(flag);
  return {cell};
}

}  // namespace

void MediaPlaybillListCell::updateCell(const std::shared_ptr<BillcontentModel>& programme) {
  if (!programme) {
    clear();
    return;
  }
  show(programme->start_time_str.value_or(""), programme->title.value_or(""), false, programme->start_time,
       programme->end_time);
}

void MediaPlaybillListCell::updateAudieoCell(const Json& programme) {
  // Something other than a programme dictionary shows as an empty row rather than a programme of 1970.
  if (!programme.is_object()) {
    clear();
    return;
  }
  const int64_t start = LiveModel::programmeStart(programme);
  show(stationClockText(start), LiveModel::programmeText(programme, "program_name"), true, start,
       LiveModel::programmeEnd(programme));
}

// Empties the texts alone; colours and the flag's visibility stay as they are. A label that no
// longer exists is skipped.
void MediaPlaybillListCell::clear() {
  for (auto* label : {timeLabel(), nameLabel(), flagLabel()})
    if (label) label->setText("");
}

void MediaPlaybillListCell::show(const std::string& time, const std::string& name, bool radio, int64_t start,
                                 int64_t end) {
  const auto clock =
      programmeClock(radio ? ProgrammeKind::Radio : ProgrammeKind::Television, start, end, NetService::getNowDate());
  // Running: a red "LIVE" flag and a red name; past: a "回放" flag; to come: no flag, all grey.
  const bool future = clock.state == ProgrammeState::Future;
  const ui::Color normal = ui::Color::rgb255(51, 51, 51);
  const ui::Color grey = ui::Color::rgb255(135, 135, 135);
  // Text, colours and visibility are set for whichever state applies, so a refilled row keeps
  // nothing from its previous programme.
  if (auto* label = timeLabel()) {
    label->setText(time);
    label->setTextColor(future ? grey : normal);
  }
  if (auto* label = nameLabel()) {
    label->setText(name);
    label->setTextColor(future                                   ? grey
                        : clock.state == ProgrammeState::Running ? ui::Color::rgb255(230, 74, 70)
                                                                 : normal);
  }
  if (auto* label = flagLabel()) {
    label->setText(std::string(clock.flag()));
    label->setHidden(future);
    const bool running = clock.state == ProgrammeState::Running;
    label->setBackgroundColor(running ? ui::Color::rgb255(228, 74, 70) : ui::Color::white());
    label->setTextColor(running ? ui::Color::white() : ui::Color::rgb255(106, 122, 172));
    label->layer().cornerRadius = 4;
    // Clipping keeps the flag's coloured background inside the rounded corners.
    label->setClipsToBounds(true);
  }
}

TVAPP_INTERFACE_REGISTRATIONS(MediaPlaybillListCell) {
  ui::Nib::registerBuilder(MediaPlaybillListCell::kInterfaceFile, buildMediaPlaybillListCell);
}
