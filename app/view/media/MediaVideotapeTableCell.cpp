/*
 * Builds and fills a table row holding two series next to each other. The builder creates both
 * item areas and wires their buttons to the cell; updateCell then stores the two models and shows
 * or hides each area to match. A tap goes through touchFirstItem or secondFirstItem to openSeries,
 * which reads the stored model and pushes its topic page.
 */
#include "view/media/MediaVideotapeTableCell.h"

#include "lib/DataCenter/models/media/TVProgramModel.h"
#include "view/common/ScreenFactory.h"
#include "view/common/ViewTool.h"
#include "view/news/SpecialMiniController.h"

#include "platform/foundation/Text.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Nib.h"
#include "platform/ui/Screen.h"

namespace {

// The interface file: a 74 pt row with two item areas of equal width, 10 pt apart, each with the
// series name, its broadcast time and a button over the whole area.
ui::Nib::Objects buildVideotapeCell(ui::Responder*) {
  auto cell = std::make_shared<MediaVideotapeTableCell>(ui::TableViewCellStyle::Default,
                                                        MediaVideotapeTableCell::kInterfaceFile);
  const double width = ui::Screen::mainBounds().width();
  cell->setFrame(ui::Rect(0, 0, width, MediaVideotapeTableCell::kRowHeight));
  // The 30 pt are the left margin, the gap and the right margin, 10 each. On a 320 pt screen an
  // item is 145 wide, and the areas start at 10 and 165, the second ending at 310.
  const double itemWidth = (width - 30) / 2;
  // Takes the cell's own members by reference and fills them, so the same code serves both sides
  // and updateCell finds the views afterwards.
  auto makeItem = [&](double x, std::shared_ptr<ui::View>& area, std::shared_ptr<ui::Label>& name,
                      std::shared_ptr<ui::Label>& time, std::shared_ptr<ui::Button>& button) {
    area = std::make_shared<ui::View>(ui::Rect(x, 5, itemWidth, 64));
    area->setBackgroundColor(ui::Color::white());
    name = std::make_shared<ui::Label>(ui::Rect(10, 8, itemWidth - 20, 24));
    name->setFont(ui::Font::systemFont(15));
    name->setTextColor(ui::Color::rgb255(51, 51, 51));
    time = std::make_shared<ui::Label>(ui::Rect(10, 34, itemWidth - 20, 20));
    time->setFont(ui::Font::systemFont(12));
    time->setTextColor(ui::Color::rgb255(139, 139, 139));
    button = std::make_shared<ui::Button>(ui::Rect(0, 0, itemWidth, 64));
    // The texts lie on the button's face, so a tap on a name is a tap on its button.
    name->setUserInteractionEnabled(false);
    time->setUserInteractionEnabled(false);
    button->addSubview(name);
    button->addSubview(time);
    area->addSubview(button);
    cell->contentView().addSubview(area);
  };
  makeItem(10, cell->firestItemView, cell->firstItemNameLabel, cell->firstItemTimeLabel, cell->firstItemBtn);
  makeItem(20 + itemWidth, cell->secondItemView, cell->secondItemNameLabel, cell->secondItemTimeLabel,
           cell->secondItemBtn);
  cell->firstItemBtn->addTarget(cell.get(), &MediaVideotapeTableCell::touchFirstItem, ui::ControlEventTouchUpInside);
  cell->secondItemBtn->addTarget(cell.get(), &MediaVideotapeTableCell::secondFirstItem, ui::ControlEventTouchUpInside);
  return {cell};
}

}  // namespace

void MediaVideotapeTableCell::updateCell(const std::shared_ptr<TVProgramModel>& first,
                                         const std::shared_ptr<TVProgramModel>& second) {
  // Stored first, because the Area entries below refer to these members and a later tap opens
  // whatever they hold.
  first_ = first;
  second_ = second;
  struct Area {
    ui::View* view;
    ui::Label* name;
    ui::Label* time;
    ui::Button* button;
    const std::shared_ptr<TVProgramModel>& item;
  };
  for (const Area& a :
       {Area{firestItemView.get(), firstItemNameLabel.get(), firstItemTimeLabel.get(), firstItemBtn.get(), first_},
        Area{secondItemView.get(), secondItemNameLabel.get(), secondItemTimeLabel.get(), secondItemBtn.get(),
             second_}}) {
    // The builder makes an area's view, labels and button together, so the view stands for all
    // four here.
    if (!a.view) continue;
    a.view->layer().cornerRadius = 4;
    a.view->layer().borderWidth = 1;
    a.view->layer().borderColor = ui::Color::rgb255(238, 238, 238);
    // Each area starts hidden and disabled and is opened again only for a model. Filling a cell a
    // second time with fewer series thus leaves no earlier text or live button on show.
    a.view->setHidden(true);
    a.button->setEnabled(false);
    if (!a.item) continue;
    a.name->setText(a.item->catname.value_or(""));
    // The time text can carry ";;" between its parts: "Monday;;20:00" is shown as "Monday 20:00".
    a.time->setText(foundation::replaceAll(time(*a.item), ";;", " "));
    a.view->setHidden(false);
    a.button->setEnabled(true);
  }
}

std::string MediaVideotapeTableCell::time(const TVProgramModel& item) { return item.liveTimeStr().value_or(""); }

void MediaVideotapeTableCell::touchFirstItem() { openSeries(first_); }

void MediaVideotapeTableCell::secondFirstItem() { openSeries(second_); }

void MediaVideotapeTableCell::openSeries(const std::shared_ptr<TVProgramModel>& item) {
  // The disabled button already stops taps on an empty side, but the touch methods are public and
  // can be called with no series stored.
  if (!item) return;
  auto topic = screenFromInterfaceFile<SpecialMiniController>();
  auto* host = ViewTool::viewController(this);
  auto* nav = host ? host->navigationController() : nullptr;
  // Without a navigation controller above the cell there is nowhere to push to, and the tap does
  // nothing.
  if (!topic || !nav) return;
  // The topic page gets its category before it is pushed, so it is known when the page comes on
  // screen.
  topic->setCatId(item->catid.value_or(""));
  nav->pushViewController(topic, true);
}

TVAPP_INTERFACE_REGISTRATIONS(MediaVideotapeTableCell) {
  ui::Nib::registerBuilder(MediaVideotapeTableCell::kInterfaceFile, buildVideotapeCell);
}
