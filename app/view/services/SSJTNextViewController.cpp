/*
 * Shows a category's cameras in a table and opens the tapped one in the player. Pulls go through
 * refresh and loadMore to paged_, which sends the request built in pagingSetup, fills lists_ and
 * has the table reloaded; the table methods read only lists_. The category name is read once in
 * viewDidLoad, so it must be set before the view loads, while the category id is read anew for
 * each request.
 */
#include "view/services/SSJTNextViewController.h"

#include "lib/DataCenter/ContentModel.h"
#include "lib/DataCenter/class/netService/MobService.h"
#include "view/common/AutoZoomImageView.h"
#include "view/common/ScrollViewRefresh.h"
#include "view/media/MediaTVVideoController.h"
#include "view/services/ShiShiJiaoTongViewController.h"

#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"

namespace traffic_cameras {

// Taken off the screen height for the table: a screen of 667 gives a table of 603.
constexpr double kBarsHeight = 64;

// A camera row: its picture and, beside it, its title.
class CameraCell : public ui::TableViewCell {
 public:
  // The identifier must equal the one the table dequeues with, or no cell would be reused.
  CameraCell() : ui::TableViewCell(ui::TableViewCellStyle::Default, "cell") {}
  // Subviews go in once the cell is owned: a subview holds its superview weakly.
  static std::shared_ptr<CameraCell> make() {
    auto cell = std::make_shared<CameraCell>();
    cell->build();
    return cell;
  }
  // On a screen 375 wide the picture spans 10 to 180 and the title 190 to 365. In a row of 100 the
  // picture leaves 10 above and below, the title 20.
  void build() {
    const double width = ui::Screen::mainBounds().width();
    picture = AutoZoomImageView::initWithFrame(ui::Rect(10, 10, 170, 80));
    title = std::make_shared<ui::Label>(ui::Rect(190, 20, width - 200, 60));
    title->setFont(ui::Font::systemFont(17));
    // 0 lifts the line limit, so a long title wraps within its 60 points of height.
    title->setNumberOfLines(0);
    title->setLineBreakMode(ui::LineBreakMode::WordWrap);
    title->setTextAlignment(ui::TextAlignment::Center);
    title->setTextColor(ui::Color::rgb255(99, 100, 101));
    contentView().addSubview(picture);
    contentView().addSubview(title);
  }
  // Both stay null until build() has run, so cells are to be made through make().
  std::shared_ptr<AutoZoomImageView> picture;
  std::shared_ptr<ui::Label> title;
};

}  // namespace traffic_cameras

SSJTNextViewController::SSJTNextViewController() = default;

SSJTNextViewController::~SSJTNextViewController() = default;

void SSJTNextViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  setTitle(catname_);
  lists_.clear();
  const ui::Rect screen = ui::Screen::mainBounds();
  tabelView_ =
      std::make_shared<ui::TableView>(ui::Rect(0, 0, screen.width(), screen.height() - traffic_cameras::kBarsHeight));
  tabelView_->setDataSource(this);
  tabelView_->setTableDelegate(this);
  view()->addSubview(tabelView_);
  refresh();
  addQuickPullControls(*tabelView_, this, &SSJTNextViewController::refresh, &SSJTNextViewController::loadMore);
}

void SSJTNextViewController::refresh() { paged_.refresh(); }

void SSJTNextViewController::loadMore() { paged_.more(); }

// Runs while paged_ is being initialised, so it must not touch paged_ itself. The lambdas only
// capture this and read the members when they are called, which is why a category id set later
// still counts.
SSJTNextViewController::Paged::Setup SSJTNextViewController::pagingSetup() {
  Paged::Setup setup;
  setup.send = [this](const Paged::Pull& pull, NetService::ResponseBlock done, NetService::ErrorBlock failed) {
    // Page and page size both travel as strings: page 2 is sent as "2" beside "15".
    const Json pamer = {{"catid", catid_},
                        {"page", std::to_string(pull.request.page)},
                        {"pagesize", kPageSize},
                        {"_lk", kListFields},
                        {"order", "n"}};
    MobService::sharedInstance().requestWithInfo(pamer, kListsAction, "POST", std::move(done), std::move(failed));
  };
  // A reply without a list empties the page it answers.
  setup.rows = &Paged::listOrEmpty<ContentModel>;
  // refresh can be called before viewDidLoad has made the table, hence the check.
  setup.shown = [this](const ResponseModel&, const Paged::Pull&, bool) {
    if (tabelView_) tabelView_->reloadData();
  };
  return setup;
}

// A content id of "90" wins over an own id of "812"; an empty or absent content id gives "812",
// and with neither the result is empty.
std::string SSJTNextViewController::playerContentId(const ContentModel& camera) {
  const std::string contentid = camera.contentid.value_or("");
  return contentid.empty() ? camera.id.value_or("") : contentid;
}

// The one bounds check for taps: a negative row cast to size_t becomes huge and is turned away
// here too. Without a navigation controller nothing opens.
void SSJTNextViewController::openCamera(size_t row) {
  if (row >= lists_.size() || !lists_[row]) return;
  const ContentModel& camera = *lists_[row];
  auto player = std::make_shared<MediaTVVideoController>();
  player->setCatid(camera.catid.value_or(""));
  player->setContentid(playerContentId(camera));
  player->setIsSSJT(true);
  if (auto* nav = navigationController()) nav->pushViewController(player, true);
}

int64_t SSJTNextViewController::tableViewNumberOfRowsInSection(ui::TableView&, int64_t) {
  return static_cast<int64_t>(lists_.size());
}

ui::TableViewCellRef SSJTNextViewController::tableViewCellForRowAtIndexPath(ui::TableView& table,
                                                                            const ui::IndexPath& path) {
  // The cast also rejects a reused cell of another class; a new CameraCell then takes its place.
  auto cell = std::dynamic_pointer_cast<traffic_cameras::CameraCell>(table.dequeueReusableCellWithIdentifier("cell"));
  if (!cell) cell = traffic_cameras::CameraCell::make();
  const size_t row = static_cast<size_t>(path.row);
  if (row < lists_.size() && lists_[row]) {
    // A missing title is written as empty text, or a reused cell would keep the former row's
    // title.
    cell->title->setText(lists_[row]->title.value_or(""));
    cell->picture->setImageUrl(lists_[row]->thumb_mob.value_or(""), nullptr);
  }
  cell->setBackgroundColor(ui::Color::rgb255(241, 242, 243));
  return cell;
}

double SSJTNextViewController::tableViewHeightForHeaderInSection(ui::TableView&, int64_t) {
  // Height and view of the header both come from ShiShiJiaoTongViewController and have to change
  // together.
  return ShiShiJiaoTongViewController::kHeaderHeight;
}

std::shared_ptr<ui::View> SSJTNextViewController::tableViewViewForHeaderInSection(ui::TableView&, int64_t) {
  return ShiShiJiaoTongViewController::noticeHeader();
}

void SSJTNextViewController::tableViewDidSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) {
  // Clears the highlight, so the row is not still selected on return from the player.
  table.deselectRow(path, true);
  openCamera(static_cast<size_t>(path.row));
}
