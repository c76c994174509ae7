/*
 * Fetches the channels of one category and shows them as table rows that open a live page. The
 * tab's entry has to be set before the view loads, because `viewDidLoad` reads the category and
 * the title from it. Loading, pull-down and retry share `loadListsWith`, whose reply either
 * replaces `lists_` and reloads the table or ends in `showListFailure`. The table callbacks read
 * `lists_` directly, so each change to it in a reply is followed by a reload.
 */
#include "view/media/ZhiBoViewController.h"

#include "lib/DataCenter/class/netService/MobService.h"
#include "view/common/AutoZoomImageView.h"
#include "view/common/ScreenFactory.h"
#include "view/common/ScrollViewRefresh.h"
#include "view/media/MediaTVVideoController.h"

#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Nib.h"
#include "platform/ui/Screen.h"
#include "view/common/EditionImages.h"

namespace {

// The interface file: the list filling the page.
ui::Nib::Objects buildZhiBoViewController(ui::Responder* owner) {
  auto root = std::make_shared<ui::View>(ui::Screen::mainBounds());
  root->setBackgroundColor(ui::Color::rgb255(241, 242, 243));
  auto table = std::make_shared<ui::TableView>(root->bounds(), ui::TableViewStyle::Plain);
  table->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
  root->addSubview(table);
  // The page holds the table weakly, so it is the root view that keeps it alive. With another kind
  // of owner the table is still built but nobody is told of it.
  if (auto* screen = dynamic_cast<ZhiBoViewController*>(owner)) screen->setTableView(table);
  return {root};
}

}  // namespace

ZhiBoViewController::ZhiBoViewController() : BaseViewController(kInterfaceFile) {}

ZhiBoViewController::~ZhiBoViewController() = default;

// Anything but an object becomes an empty object, so later lookups by key work on an object.
void ZhiBoViewController::setDictInfo(const Json& value) { dictInfo_ = value.is_object() ? value : Json::object(); }

// Only a weak reference is kept, so the list does not prolong the life of the controller that
// holds it. Null clears it, and taps then open nothing.
void ZhiBoViewController::setNav(ui::NavigationController* value) {
  nav_.reset();
  if (value) nav_ = std::static_pointer_cast<ui::NavigationController>(value->weak_from_this().lock());
}

void ZhiBoViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  pamer_ = Json::object();
  lists_.clear();
  if (auto* table = tableView()) {
    table->setDataSource(this);
    table->setTableDelegate(this);
  }
  loadListsWith(0);
  setTitle(foundation::jsonString(dictInfo_, "name"));
  if (auto* table = tableView()) addHeaderWithTarget(*table, this, &ZhiBoViewController::refresh);
}

void ZhiBoViewController::refresh() {
  loadListsWith(0);
  // The indicator does not wait for the reply.
  if (auto* table = tableView()) headerEndRefreshing(*table);
}

void ZhiBoViewController::loadListsWith(int) {
  // The category is written again for every request, so an entry set later takes effect at the
  // next refresh.
  pamer_["catid"] = foundation::jsonString(dictInfo_, "type_value");
  // The callbacks hold the page weakly: a reply that comes after the page is gone is dropped.
  std::weak_ptr<ZhiBoViewController> weak = std::static_pointer_cast<ZhiBoViewController>(shared_from_this());
  MobService::sharedInstance().requestWithInfo(
      pamer_, kLiveAction, "POST",
      [weak](const ResponseModel& response) {
        auto page = weak.lock();
        if (!page) return;
        // A refusal returns before `lists_` is touched, so channels from an earlier load stay on
        // screen. An unreadable reply further down clears them first and therefore gets the full
        // failure state.
        if (response.code() != 0) return page->showListFailure(response.refusalText());
        const Json& data = response.data();
        page->lists_.clear();
        if (!data.is_object() || !data.contains("lists") || !data["lists"].is_array()) {
          // A list that cannot be read is no list: none is shown, and the failure says so.
          if (auto* table = page->tableView()) table->reloadData();
          return page->showListFailure(response.failureText());
        }
        // Only the first group's `data` is read. An empty `lists` array, or a first group without
        // a `data` array, counts as success and leaves the table empty.
        if (!data["lists"].empty()) {
          const Json& first = data["lists"][0];
          if (first.is_object() && first.contains("data") && first["data"].is_array())
            page->lists_ = modelsFromArray<LiveModel>(first["data"]);
        }
        page->dismissLoadingView();
        if (auto* table = page->tableView()) table->reloadData();
      },
      [weak](const std::string& error) {
        if (auto page = weak.lock()) page->showListFailure(error);
      });
}

void ZhiBoViewController::showListFailure(const std::string& sentence) {
  // Channels already listed stay; the HUD says why the refresh brought none.
  if (!lists_.empty()) return showErrorHUD(sentence);
  showLoadFailure(sentence, view()->bounds());
}

int64_t ZhiBoViewController::tableViewNumberOfRowsInSection(ui::TableView&, int64_t) {
  return static_cast<int64_t>(lists_.size());
}

ui::TableViewCellRef ZhiBoViewController::tableViewCellForRowAtIndexPath(ui::TableView& table,
                                                                         const ui::IndexPath& path) {
  // The subviews are made once per cell and found again by tag, so a reused cell needs only its
  // picture and title replaced.
  auto cell = table.dequeueReusableCellWithIdentifier("cell");
  if (!cell) {
    const double width = ui::Screen::mainBounds().width();
    cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, "cell");
    auto picture = AutoZoomImageView::initWithFrame(ui::Rect(10, 10, 170, 80));
    picture->setTag(kPictureTag);
    // The title takes what the picture leaves, with 10 pt free at the right: on a 375 pt screen it
    // is 175 wide and runs from 190 to 365.
    auto title = std::make_shared<ui::Label>(ui::Rect(190, 20, width - 200, 60));
    title->setTag(kTitleTag);
    title->setFont(ui::Font::systemFont(17));
    title->setNumberOfLines(0);
    title->setLineBreakMode(ui::LineBreakMode::WordWrap);
    title->setTextAlignment(ui::TextAlignment::Center);
    title->setTextColor(ui::Color::rgb255(99, 100, 101));
    cell->contentView().addSubview(picture);
    cell->contentView().addSubview(title);
    cell->setBackgroundColor(ui::Color::rgb255(241, 242, 243));
  }
  // A row outside the list gives a null channel, and so an empty address and title instead of a
  // read past the end. The conditional yields a temporary pointer, which the const reference keeps
  // alive to the end of the method.
  const auto& channel =
      path.row >= 0 && path.row < static_cast<int64_t>(lists_.size()) ? lists_[static_cast<size_t>(path.row)] : nullptr;
  if (auto* picture = dynamic_cast<AutoZoomImageView*>(cell->contentView().viewWithTag(kPictureTag)))
    picture->setImageUrl(channel ? channel->thumb_mob.value_or("") : "",
                         EditionImages::getCurrentBundleImage("news_bj_3"));
  if (auto* title = dynamic_cast<ui::Label*>(cell->contentView().viewWithTag(kTitleTag)))
    title->setText(channel ? channel->title.value_or("") : "");
  return cell;
}

void ZhiBoViewController::tableViewDidSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) {
  // Deselecting comes first, so the row does not stay highlighted when one of the checks below
  // returns early.
  table.deselectRow(path, true);
  if (path.row < 0 || path.row >= static_cast<int64_t>(lists_.size())) return;
  auto* navigation = nav();
  if (!navigation) return;
  auto page = screenFromInterfaceFile<MediaTVVideoController>();
  if (!page) return;
  // The page gets its channel and the jump flag before the push, so both are in place when it
  // comes on screen.
  page->setLiveModel(lists_[static_cast<size_t>(path.row)]);
  page->setIsLiveJump(true);
  navigation->pushViewController(page, true);
}

TVAPP_INTERFACE_REGISTRATIONS(ZhiBoViewController) {
  ui::Nib::registerBuilder(ZhiBoViewController::kInterfaceFile, buildZhiBoViewController);
}
