/*
 * Shows a modal box with two channel lists side by side and reports the pick to its delegate. show
 * opens the box and calls loadData, which fetches both lists once and afterwards reuses them. One
 * object serves as data source and delegate of both tables, and channelsOf tells them apart by
 * tag. Closing goes either through a row, which reports the channel, or through hideSelf, which
 * reports that none was picked.
 */
#include "view/store/GameChannelView.h"

#include "lib/DataCenter/ResponseModel.h"
#include "lib/DataCenter/class/netService/FunService.h"
#include "view/common/AlertTool.h"
#include "view/store/CueToneService.h"
#include "view/store/GameChannelCell.h"

#include "platform/ui/Label.h"
#include "platform/ui/Nib.h"
#include "platform/ui/Screen.h"

namespace {

constexpr double kChooserBoxWidth = 280;
constexpr double kChooserBoxHeight = 360;

// The interface file: a box with the TV list on the left and the radio list on the right, each
// under its heading.
ui::Nib::Objects buildGameChannelView(ui::Responder*) {
  // Laid out for a 320 by 568 screen, which puts the box at (20, 104); awakeFromNib centres it
  // again for the real screen.
  auto view = std::make_shared<GameChannelView>(ui::Rect(0, 0, 320, 568));
  view->borderView = std::make_shared<ui::View>(
      ui::Rect((320 - kChooserBoxWidth) / 2, (568 - kChooserBoxHeight) / 2, kChooserBoxWidth, kChooserBoxHeight));
  view->borderView->setBackgroundColor(ui::Color::white());
  const double half = kChooserBoxWidth / 2;
  const char* headings[] = {"电视", "广播"};
  for (int i = 0; i < 2; ++i) {
    // Each heading takes half the box: the first starts at 0, the second at 140. The tables below
    // them start at 40 and are 320 high.
    auto heading = std::make_shared<ui::Label>(ui::Rect(half * i, 0, half, 40));
    heading->setText(headings[i]);
    heading->setFont(ui::Font::boldSystemFont(16));
    heading->setTextAlignment(ui::TextAlignment::Center);
    heading->setTextColor(ui::Color::white());
    heading->setBackgroundColor(ui::Color::rgb255(211, 38, 43));
    view->borderView->addSubview(heading);
  }
  view->tvTableView = std::make_shared<ui::TableView>(ui::Rect(0, 40, half, kChooserBoxHeight - 40));
  view->fmTableView = std::make_shared<ui::TableView>(ui::Rect(half, 40, half, kChooserBoxHeight - 40));
  view->borderView->addSubview(view->tvTableView);
  view->borderView->addSubview(view->fmTableView);
  view->addSubview(view->borderView);
  return {view};
}

}  // namespace

std::shared_ptr<GameChannelView> GameChannelView::loadFromNib() {
  return ui::Nib::loadFirst<GameChannelView>(kInterfaceFile);
}

void GameChannelView::awakeFromNib() {
  ModalWindowView::awakeFromNib();
  const ui::Rect screen = ui::Screen::mainBounds();
  setFrame(screen);
  if (borderView) {
    borderView->layer().cornerRadius = 5;
    borderView->setClipsToBounds(true);
    const ui::Rect box = borderView->frame();
    // Keeps the box's size and moves only its origin: on a 375 by 667 screen the 280 by 360 box
    // lands at (47.5, 153.5).
    borderView->setFrame(
        ui::Rect((screen.width() - box.width()) / 2, (screen.height() - box.height()) / 2, box.width(), box.height()));
  }
  for (auto* table : {tvTableView.get(), fmTableView.get()}) {
    if (!table) continue;
    table->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    table->setDataSource(this);
    table->setTableDelegate(this);
  }
  // The tags have to be in place before a table asks for rows, because channelsOf has nothing else
  // to go by.
  if (tvTableView) tvTableView->setTag(kTvTag);
  if (fmTableView) fmTableView->setTag(kRadioTag);
  tap_ = std::make_shared<ui::TapGestureRecognizer>();
  tap_->addTarget(this, &GameChannelView::tap);
  // The aliasing constructor shares the view's existing ownership but points at its delegate base.
  // A fresh shared_ptr from this would be a second owner and delete the view twice.
  tap_->setDelegate(std::shared_ptr<ui::GestureRecognizerDelegate>(sharedAs<GameChannelView>(), this));
  addGestureRecognizer(tap_);
  isLoad_ = false;
  tvChannels_.clear();
  fmChannels_.clear();
}

void GameChannelView::show(bool animated) {
  // The frame is set again at each opening, since the screen's bounds may have changed since the
  // view was built.
  setFrame(ui::Screen::mainBounds());
  ModalWindowView::show(animated);
  loadData();
}

void GameChannelView::reloadTables() {
  if (tvTableView) tvTableView->reloadData();
  if (fmTableView) fmTableView->reloadData();
}

void GameChannelView::loadData() {
  // Lists already fetched are redrawn without a new request.
  if (isLoad_) {
    reloadTables();
    return;
  }
  std::weak_ptr<GameChannelView> weak = sharedAs<GameChannelView>();
  FunService::sharedInstance().requestWithInfo(
      Json::object(), kAction, "POST",
      [weak](const ResponseModel& reply) {
        auto self = weak.lock();
        // Another code leaves the lists as they were; the next opening asks again.
        if (!self || reply.code() != 0) return;
        self->tvChannels_.clear();
        self->fmChannels_.clear();
        const Json& data = reply.data();
        auto fill = [&data](const char* key, std::vector<std::shared_ptr<GameChannelModel>>& into) {
          // A missing key or one that is not an array leaves that list empty, without affecting
          // the other.
          if (!data.is_object() || !data.contains(key) || !data[key].is_array()) return;
          for (const auto& element : data[key])
            if (element.is_object()) into.push_back(BaseModel::make<GameChannelModel>(element));
        };
        fill("tv", self->tvChannels_);
        fill("radio", self->fmChannels_);
        // Set after any reply with code 0, even if both lists came out empty, so such a reply is
        // not asked for again.
        self->isLoad_ = true;
        self->reloadTables();
      },
      [weak](const std::string& error) {
        auto self = weak.lock();
        // The alert serves both a view without a sink and a view that has already gone.
        if (self && self->failureSink_)
          self->failureSink_(error);
        else
          AlertTool::showMessage(error);
      });
}

const std::vector<std::shared_ptr<GameChannelModel>>& GameChannelView::channelsOf(const ui::TableView& table) const {
  // Any tag other than the TV one selects the radio list.
  return table.tag() == kTvTag ? tvChannels_ : fmChannels_;
}

int64_t GameChannelView::tableViewNumberOfRowsInSection(ui::TableView& table, int64_t) {
  return static_cast<int64_t>(channelsOf(table).size());
}

ui::TableViewCellRef GameChannelView::tableViewCellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) {
  // Cells are not reused: the lists are short.
  auto cell = GameChannelCell::loadFromNib();
  // The plain fallback has no labels; updateCell skips them, so the row stays blank instead of
  // failing.
  if (!cell) cell = std::make_shared<GameChannelCell>(ui::TableViewCellStyle::Default);
  const auto& channels = channelsOf(table);
  if (path.row >= 0 && path.row < static_cast<int64_t>(channels.size()))
    cell->updateCell(*channels[static_cast<size_t>(path.row)]);
  cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
  return cell;
}

void GameChannelView::tableViewDidSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) {
  table.deselectRow(path, true);
  const auto& channels = channelsOf(table);
  if (path.row < 0 || path.row >= static_cast<int64_t>(channels.size())) return;
  // Copies the pointer, so the channel outlives any change to the lists made during the callback.
  auto channel = channels[static_cast<size_t>(path.row)];
  // The delegate may drop its last reference to the chooser while being told; this one keeps the
  // view alive until hide has returned.
  auto keep = sharedAs<GameChannelView>();
  CueToneService::sharedInstance().playIntoRoomtone();
  if (auto d = delegate()) d->onDidTouchChannel(channel);
  hide(false);
}

bool GameChannelView::gestureRecognizerShouldReceiveTouch(ui::GestureRecognizer&, const ui::Touch& touch) {
  // Accepts touches that land on the backdrop itself. Those on the box or its rows belong to other
  // views, so they do not close the chooser and rows stay selectable.
  return touch.view.lock().get() == this;
}

void GameChannelView::tap(ui::TapGestureRecognizer*) { hideSelf(); }

void GameChannelView::hideSelf() {
  // Held for the same reason as in row selection: hide still runs on this view after the
  // delegate's callback.
  auto keep = sharedAs<GameChannelView>();
  if (auto d = delegate()) d->onDidHidden();
  hide(false);
}

// Treats the back action like a tap on the backdrop; true tells the caller that it has been
// handled.
bool GameChannelView::closeOnBack() {
  hideSelf();
  return true;
}

TVAPP_INTERFACE_REGISTRATIONS(GameChannelView) {
  ui::Nib::registerBuilder(GameChannelView::kInterfaceFile, buildGameChannelView);
}
