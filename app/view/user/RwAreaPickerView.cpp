/*
 * Builds the region panel, fills its wheels from the region table and reports the choice to the
 * delegate. initWithStyle() loads the panel, connects the wheels and calls loadRegions();
 * showInView() then slides it up. The three lists are the state behind the wheels: a turned wheel
 * replaces the lists to its right, and the confirm button looks up the selected rows in the same
 * lists. Confirming and cancelling both end in cancelPicker(), which slides the panel out,
 * detaches it and then tells the delegate.
 */
#include "view/user/RwAreaPickerView.h"

#include "lib/DataCenter/models/user/RwLocation.h"
#include "view/common/ScreenServices.h"
#include "view/user/RwAreaTable.h"

#include "platform/ui/Button.h"
#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/Nib.h"
#include "platform/ui/Screen.h"

#include <algorithm>

namespace {

// A missing name, or one that is not a string, becomes "" instead of making get() throw.
std::string areaName(const Json& entry) {
  auto it = entry.find("area_name");
  return it != entry.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// The id is passed on in the form the file gives it, number or text; a missing one becomes a null
// Json, which idValue() turns into nullopt.
Json areaId(const Json& entry) {
  auto it = entry.find("id");
  return it != entry.end() ? *it : Json();
}

// The interface file: a bar with "取消" and "确定" over the wheels, as wide as the screen.
ui::Nib::Objects buildAreaPicker(ui::Responder*) {
  const double width = ui::Screen::mainBounds().width();
  auto panel = std::make_shared<RwAreaPickerView>();
  panel->setFrame(ui::Rect(0, 0, width, RwAreaPickerView::kPanelHeight));
  panel->setBackgroundColor(ui::Color::white());
  auto bar = std::make_shared<ui::View>(ui::Rect(0, 0, width, RwAreaPickerView::kToolbarHeight));
  bar->setBackgroundColor(ui::Color::rgb255(240, 240, 240));
  auto makeButton = [](const char* title, double x) {
    auto button = std::make_shared<ui::Button>(ui::Rect(x, 0, 60, RwAreaPickerView::kToolbarHeight));
    button->setTitle(std::string(title), ui::ControlStateNormal);
    button->titleLabel().setFont(ui::Font::systemFont(16));
    button->setTitleColor(ui::Color::rgb255(0, 122, 255), ui::ControlStateNormal);
    return button;
  };
  auto cancel = makeButton("取消", 10);
  // The button is 60 wide, so width - 70 leaves a margin of 10: on a width of 320 it runs from 250
  // to 310.
  auto finish = makeButton("确定", width - 70);
  // The buttons are inside the panel's own view tree, so they get a plain pointer; owning the
  // panel from there would be a cycle.
  RwAreaPickerView* owner = panel.get();
  cancel->addTarget(owner, &RwAreaPickerView::cancelPicker, ui::ControlEventTouchUpInside);
  finish->addTarget(owner, &RwAreaPickerView::btnFinishTapping, ui::ControlEventTouchUpInside);
  bar->addSubview(cancel);
  bar->addSubview(finish);
  panel->addSubview(bar);
  auto wheels = std::make_shared<ui::PickerView>(ui::Rect(
      0, RwAreaPickerView::kToolbarHeight, width, RwAreaPickerView::kPanelHeight - RwAreaPickerView::kToolbarHeight));
  panel->addSubview(wheels);
  panel->setLocatePicker(wheels);
  return {panel};
}

}  // namespace

RwAreaPickerView::RwAreaPickerView() = default;
RwAreaPickerView::~RwAreaPickerView() = default;

// Reaches only panels created afterwards, because loadRegions() has each panel keep the table it
// started with.
void RwAreaPickerView::setRegionTable(std::shared_ptr<const RwAreaTable> table) {
  ScreenServices::current().regions().install(std::move(table));
}

std::shared_ptr<RwAreaPickerView> RwAreaPickerView::initWithStyle(int style, RwAreaPickerDelegate* delegate) {
  auto panel = ui::Nib::loadFirst<RwAreaPickerView>(kInterfaceFile);
  if (!panel) return nullptr;
  panel->setDelegate(delegate);
  // Style, data source and delegate must be in place before loadRegions(), whose reload makes the
  // picker ask for the number of wheels and their rows.
  panel->setPickerStyle(style);
  if (panel->locatePicker_) {
    panel->locatePicker_->setDataSource(panel.get());
    panel->locatePicker_->setDelegate(panel.get());
  }
  panel->loadRegions();
  return panel;
}

void RwAreaPickerView::setLocatePicker(std::shared_ptr<ui::PickerView> value) { locatePicker_ = std::move(value); }

const std::shared_ptr<RwLocation>& RwAreaPickerView::locate() {
  if (!locate_) locate_ = std::make_shared<RwLocation>();
  return locate_;
}

std::vector<Json> RwAreaPickerView::getLevel(int64_t parent) const {
  return table_ ? table_->children(parent) : std::vector<Json>();
}

// Goes from a row to its entry, from there to the numeric id, and then to that id's children. An
// entry whose id cannot be used gives an empty list, just as a row of -1 does.
std::vector<Json> RwAreaPickerView::childrenAt(const std::vector<Json>& list, int64_t row) const {
  if (row < 0 || row >= static_cast<int64_t>(list.size())) return {};
  auto id = RwAreaTable::idValue(areaId(list[static_cast<size_t>(row)]));
  return id ? getLevel(*id) : std::vector<Json>();
}

void RwAreaPickerView::loadRegions() {
  table_ = ScreenServices::current().regions().table();
  // Provinces are the entries whose parent_id is 0.
  provinces_ = getLevel(0);
  // A file with fewer provinces starts on its last one rather than reading past the list.
  const int64_t start = std::min<int64_t>(kStartProvince, static_cast<int64_t>(provinces_.size()) - 1);
  // With 30 provinces start is 22 and with 10 it is 9. With none it is -1, for which childrenAt()
  // returns an empty list and the selection below is skipped.
  cities_ = childrenAt(provinces_, start);
  areas_ = childrenAt(cities_, 0);
  if (locatePicker_) {
    locatePicker_->reloadAllComponents();
    if (start >= 0) locatePicker_->selectRow(start, 0, false);
  }
}

int64_t RwAreaPickerView::numberOfComponentsInPickerView(ui::PickerView&) { return pickerStyle_ == 1 ? 3 : 2; }

int64_t RwAreaPickerView::pickerViewNumberOfRowsInComponent(ui::PickerView&, int64_t component) {
  switch (component) {
    case 0: return static_cast<int64_t>(provinces_.size());
    case 1: return static_cast<int64_t>(cities_.size());
    // areas_ is filled in every style, so the style has to be checked here to keep districts out
    // of a picker with two wheels.
    case 2: return pickerStyle_ == 1 ? static_cast<int64_t>(areas_.size()) : 0;
    default: return 0;
  }
}

std::string RwAreaPickerView::pickerViewTitleForRow(ui::PickerView&, int64_t row, int64_t component) {
  const std::vector<Json>* list = component == 0   ? &provinces_
                                  : component == 1 ? &cities_
                                  : component == 2 ? &areas_
                                                   : nullptr;
  if (!list || row < 0 || row >= static_cast<int64_t>(list->size())) return "";
  return areaName((*list)[static_cast<size_t>(row)]);
}

void RwAreaPickerView::pickerViewDidSelectRow(ui::PickerView& picker, int64_t row, int64_t component) {
  // A changed wheel puts the wheels to its right back to their first rows, so the rows shown always
  // belong to the lists shown and a confirm reports a province, city and district that belong together.
  if (component == 0) {
    // The list is replaced before its wheel is reloaded, since the picker reads row counts and
    // titles back from these lists.
    cities_ = childrenAt(provinces_, row);
    picker.reloadComponent(1);
    picker.selectRow(0, 1, false);
    areas_ = childrenAt(cities_, 0);
    picker.reloadComponent(2);
    picker.selectRow(0, 2, false);
  } else if (component == 1) {
    areas_ = childrenAt(cities_, row);
    picker.reloadComponent(2);
    picker.selectRow(0, 2, false);
  }
}

void RwAreaPickerView::showInView(const std::shared_ptr<ui::View>& view) {
  if (!view) return;
  parentView_ = view;
  closing_ = false;
  const double height = frame().height();
  // The panel starts just below the view's bottom edge and moves up by its own height: in a view
  // 667 high, a panel of 260 goes from 667 to 407.
  setFrame(ui::Rect(0, view->frame().height(), ui::Screen::mainBounds().width(), height));
  view->addSubview(std::static_pointer_cast<ui::View>(shared_from_this()));
  const double top = view->frame().height() - height;
  // The animation block uses this directly, so it first checks through the weak pointer that the
  // panel still exists.
  std::weak_ptr<Responder> alive = weak_from_this();
  ui::View::animate(kSlideDuration, [this, alive, top] {
    if (!alive.lock()) return;
    ui::Rect f = frame();
    f.origin.y = top;
    setFrame(f);
  });
}

void RwAreaPickerView::cancelPicker() {
  // Not shown, or already on its way out: nothing more to hide.
  if (closing_ || !superview()) return;
  // Stays set after the slide has ended; showInView() clears it, so a panel shown again can be
  // closed again.
  closing_ = true;
  // The parent holds the panel while it slides out; a parent that went meanwhile took it along,
  // and the slide keeps nothing alive past its screen.
  std::weak_ptr<RwAreaPickerView> alive = std::static_pointer_cast<RwAreaPickerView>(shared_from_this());
  ui::View::animate(
      kSlideDuration,
      [alive] {
        auto self = alive.lock();
        if (!self) return;
        ui::Rect f = self->frame();
        f.origin.y += f.height();
        self->setFrame(f);
      },
      [alive](bool) {
        auto self = alive.lock();
        if (!self) return;
        // Out of sight below the parent's edge; the owner makes a new panel for the next use.
        self->removeFromSuperview();
        self->parentView_.reset();
        // Told last, when the panel is already detached. The delegate may drop its own reference
        // here, as self keeps the panel alive until the call returns.
        if (auto* d = self->delegate()) d->pickerDidClose(*self);
      });
}

// Each deeper wheel with a valid row overwrites id, so the deepest choice wins: province 5 and
// city 51 without districts report 51 and an empty district name. Without a delegate nothing is
// reported, but the panel still closes.
void RwAreaPickerView::btnFinishTapping() {
  if (auto* d = delegate(); d && locatePicker_) {
    auto at = [](const std::vector<Json>& list, int64_t row) -> const Json* {
      return row >= 0 && row < static_cast<int64_t>(list.size()) ? &list[static_cast<size_t>(row)] : nullptr;
    };
    std::string province, city, area;
    Json id;
    if (const Json* p = at(provinces_, locatePicker_->selectedRowInComponent(0))) {
      province = areaName(*p);
      id = areaId(*p);
    }
    if (const Json* c = at(cities_, locatePicker_->selectedRowInComponent(1))) {
      city = areaName(*c);
      id = areaId(*c);
    }
    // Other styles have no third wheel to ask, so the city's id stands even though areas_ holds
    // entries.
    if (pickerStyle_ == 1)
      if (const Json* a = at(areas_, locatePicker_->selectedRowInComponent(2))) {
        area = areaName(*a);
        id = areaId(*a);
      }
    d->pickerDidChaneStatus(*this, province, city, area, id);
  }
  cancelPicker();
}

TVAPP_INTERFACE_REGISTRATIONS(RwAreaPickerView) {
  // initWithStyle() loads the panel by this same name.
  ui::Nib::registerBuilder(RwAreaPickerView::kInterfaceFile, buildAreaPicker);
}
