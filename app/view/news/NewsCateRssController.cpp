/*
 * Runs the channel editor, with the stored subscriptions as section 0 and the catalogue's groups
 * as the sections after it. loadRss() builds both lists, and channelAt() turns an index path into
 * a channel for cells, taps and drags. A tap or a finished drag edits subscribed_ and then calls
 * exchange(), which saves the list, reads everything back and remembers that something changed.
 * Leaving through backBtnPre() announces such a change, so that the news home can fetch its tabs
 * again.
 */
#include "view/news/NewsCateRssController.h"

#include "lib/DataCenter/MenuRssStoreService.h"
#include "lib/DataCenter/MenuService.h"
#include "lib/DataCenter/NotificationNames.h"
#include "view/common/ScreenRegistration.h"
#include "view/news/NewsRssReusableView.h"

#include "platform/foundation/Logger.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Label.h"
#include "platform/ui/Nib.h"
#include "platform/ui/Screen.h"

namespace {

// The interface file: one collection with the reorderable layout, filling the screen.
ui::Nib::Objects buildNewsCateRssController(ui::Responder* owner) {
  auto root = std::make_shared<ui::View>(ui::Screen::mainBounds());
  root->setBackgroundColor(ui::Color::rgb255(245, 245, 245));
  auto layout = std::make_shared<ui::ReorderableCollectionViewFlowLayout>();
  // No gaps, so that four cells of a quarter of the screen's width fill a line exactly.
  layout->minimumLineSpacing = 0;
  layout->minimumInteritemSpacing = 0;
  auto collection = std::make_shared<ui::CollectionView>(root->bounds(), layout);
  collection->setBackgroundColor(ui::Color::rgb255(245, 245, 245));
  collection->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
  root->addSubview(collection);
  // The connections are made only when the owner is this editor; for another owner, or none, the
  // collection comes back unconnected.
  if (auto* screen = dynamic_cast<NewsCateRssController*>(owner)) {
    screen->setTopCollectionView(collection);
    layout->setReorderDataSource(screen);
    layout->setReorderDelegate(screen);
  }
  return {root};
}

// A missing flag means not fixed. A fixed channel can be neither removed by a tap nor dragged, and
// another channel cannot be dropped on it.
bool rssIsFixed(const RssCateModel& channel) { return channel.fixed && *channel.fixed == "1"; }

double rssScreenWidth() { return ui::Screen::mainBounds().width(); }

// The channel label of a cell and of its drag snapshot.
std::shared_ptr<ui::Label> rssChannelLabel(const std::string& text) {
  // A quarter of the screen less 5 points on each side, cut to whole points: 375 / 4 - 10 = 83.75
  // gives 83. The height of 30 leaves the same 5 points above and below in a 40-point cell.
  auto label =
      std::make_shared<ui::Label>(ui::Rect(5, 5, static_cast<double>(static_cast<int>(rssScreenWidth() / 4 - 10)), 30));
  // The tag is how a reused cell finds its old label and how the drag snapshot finds the text to
  // copy.
  label->setTag(NewsCateRssController::kLabelTag);
  label->setFont(ui::Font::systemFont(13));
  label->setTextAlignment(ui::TextAlignment::Center);
  label->setClipsToBounds(true);
  label->layer().cornerRadius = 14;
  label->setText(text);
  return label;
}

// "first  second": the first part 16 pt grey, the rest 14 pt red.
ui::AttributedString rssHeaderText(const std::string& first, const std::string& rest) {
  ui::AttributedString text(first + rest);
  // Measured on an AttributedString, not with first.size(), so that the ranges use the same unit
  // as text.length(). The byte count differs for Chinese text: five characters take 15 bytes in
  // UTF-8.
  const size_t head = ui::AttributedString(first).length();
  text.addFont(ui::Font::systemFont(16), 0, head);
  text.addColor(ui::Color::rgb255(80, 80, 80), 0, head);
  text.addFont(ui::Font::systemFont(14), head, text.length() - head);
  text.addColor(ui::Color::rgb255(217, 17, 0), head, text.length() - head);
  return text;
}

}  // namespace

NewsCateRssController::NewsCateRssController() : BaseViewController(kInterfaceFile) {}

void NewsCateRssController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  setTitle(kTitle);
  subscribed_.clear();
  sections_.clear();
  if (auto* collection = topCollectionView()) {
    // The registrations and the data source come before loadRss(), whose reload makes the
    // collection ask for cells and headers under these identifiers.
    collection->registerCellFactory(kCellIdentifier, [] { return std::make_shared<ui::CollectionViewCell>(); });
    collection->registerSupplementaryNib(NewsRssReusableView::kInterfaceFile, ui::kCollectionElementKindSectionHeader,
                                         kHeaderIdentifier);
    if (auto* flow = dynamic_cast<ui::CollectionViewFlowLayout*>(&collection->collectionViewLayout()))
      flow->headerReferenceSize = ui::Size{rssScreenWidth(), kHeaderHeight};
    collection->setDataSource(this);
    collection->setCollectionDelegate(this);
  }
  loadRss();
}

// Rebuilds both lists from nothing. The subscriptions are read first because the catalogue is then
// filtered against them. Edits to subscribed_ that were not saved are lost here.
void NewsCateRssController::loadRss() {
  subscribed_.clear();
  sections_.clear();
  for (const auto& row : MenuRssStoreService::sharedInstance().fetchAllLocalRss()) {
    auto channel = std::make_shared<RssCateModel>();
    channel->rss_id = row.rss_id();
    channel->name = row.name();
    channel->cate_id = row.cate_id();
    channel->isdefault = row.isdefault();
    channel->fixed = row.fixed();
    // The stored order number goes with the channel, so a later save keeps it.
    channel->sort = std::to_string(row.sort());
    // The store keeps these numbers as integers while the model carries them as text, so each is
    // written out in decimal.
    auto type = std::make_shared<TypeDataModel>();
    type->type_id = std::to_string(row.type_id());
    type->banner_catid = std::to_string(row.banner_catid());
    type->catid = std::to_string(row.catid());
    channel->type_data = type;
    subscribed_.push_back(channel);
  }
  // Without a catalogue the editor shows the subscriptions alone.
  if (auto catalogue = MenuService::sharedInstance().getRss()) {
    for (const auto& group : catalogue->lists) {
      if (!group) continue;
      RssSection section;
      section.sectionName = group->name.value_or("");
      for (const auto& channel : group->lists) {
        if (!channel) continue;
        // A channel whose rss_id is already among the subscriptions is left out, so it is not
        // offered a second time.
        bool taken = false;
        for (const auto& mine : subscribed_)
          if (mine->rss_id == channel->rss_id) taken = true;
        if (!taken) section.sectionData.push_back(channel);
      }
      // A group is kept even when all its channels are subscribed. It then has a header and no
      // items, and the numbers of the groups after it do not shift.
      sections_.push_back(std::move(section));
    }
  }
  reload();
}

void NewsCateRssController::reload() {
  if (auto* collection = topCollectionView()) collection->reloadData();
}

// Call this after editing subscribed_. Saving has to come first: loadRss() clears the list and
// reads it back from the store, so the other order would undo the edit.
void NewsCateRssController::exchange() {
  MenuRssStoreService::sharedInstance().saveRss(subscribed_);
  loadRss();
  isChange_ = true;
}

void NewsCateRssController::backBtnPre(ui::Control* sender) {
  auto catalogue = MenuService::sharedInstance().getRss();
  auto& defaults = foundation::UserDefaults::standard();
  // Written on every way out through this method, changed or not; without a catalogue the stored
  // value is 0.
  defaults.setInteger(kRssLocalLastUpdateKey, catalogue ? catalogue->lastadd : 0);
  defaults.synchronize();
  // Posted only after a change, so merely looking at the editor causes no new fetch of the tabs.
  if (isChange_) foundation::NotificationCenter::defaultCenter().post(notifications::kUpdateRssMenuNotification);
  BaseViewController::backBtnPre(sender);
}

// Builds a separate view for the finger to carry, the size of the cell, with the cell's text in a
// red-bordered label. A cell that has no tagged label gives an empty one.
std::shared_ptr<ui::View> NewsCateRssController::onDragSelectView(ui::CollectionViewCell& cell) {
  auto view = std::make_shared<ui::View>(cell.bounds());
  std::string text;
  if (auto* old = dynamic_cast<ui::Label*>(cell.viewWithTag(kLabelTag))) text = old->text();
  auto label = rssChannelLabel(text);
  label->setTextColor(ui::Color::rgb255(217, 17, 0));
  label->layer().borderColor = ui::Color::rgb255(217, 17, 0);
  label->layer().borderWidth = 1;
  label->setBackgroundColor(ui::Color::white());
  view->addSubview(label);
  return view;
}

// Section 0 indexes subscribed_, and section n indexes sections_[n - 1]: section 2, row 1 is the
// second channel of the second group. Any path outside the lists gives null, which the callers
// test for. The negative row is refused before the cast to an unsigned type.
std::shared_ptr<RssCateModel> NewsCateRssController::channelAt(const ui::IndexPath& path) const {
  if (path.row < 0) return nullptr;
  const auto row = static_cast<size_t>(path.row);
  if (path.section == 0) return row < subscribed_.size() ? subscribed_[row] : nullptr;
  const auto s = static_cast<size_t>(path.section - 1);
  if (path.section < 1 || s >= sections_.size()) return nullptr;
  return row < sections_[s].sectionData.size() ? sections_[s].sectionData[row] : nullptr;
}

int64_t NewsCateRssController::numberOfSectionsInCollectionView(ui::CollectionView&) {
  // The extra one is the section of subscriptions, present even when it is empty.
  return 1 + static_cast<int64_t>(sections_.size());
}

int64_t NewsCateRssController::collectionViewNumberOfItemsInSection(ui::CollectionView&, int64_t section) {
  if (section == 0) return static_cast<int64_t>(subscribed_.size());
  const auto s = static_cast<size_t>(section - 1);
  // The test for section >= 1 matters because section - 1 wraps to a huge value for anything
  // smaller.
  return section >= 1 && s < sections_.size() ? static_cast<int64_t>(sections_[s].sectionData.size()) : 0;
}

ui::CollectionViewCellRef NewsCateRssController::collectionViewCellForItemAtIndexPath(ui::CollectionView& collection,
                                                                                      const ui::IndexPath& path) {
  auto cell = collection.dequeueReusableCell(kCellIdentifier, path);
  if (!cell) cell = std::make_shared<ui::CollectionViewCell>();
  cell->setDragSelectDelegate(sharedAs<NewsCateRssController>());
  // Cells are reused and may still carry a label. Without the removal, labels would pile up and a
  // lookup by tag could return an old text.
  if (auto old = cell->viewWithTagRef(kLabelTag)) old->removeFromSuperview();
  auto channel = channelAt(path);
  auto label = rssChannelLabel(channel ? channel->name.value_or("") : std::string());
  // The red, borderless look is kept for fixed channels among the subscriptions; in a catalogue
  // group a fixed channel looks like any other, since it can be added there.
  if (path.section == 0 && channel && rssIsFixed(*channel)) {
    label->setTextColor(ui::Color::rgb255(234, 19, 0));
    label->setBackgroundColor(ui::Color::clear());
  } else {
    label->setTextColor(ui::Color::black());
    label->layer().borderColor = ui::Color::rgb255(231, 231, 231);
    label->layer().borderWidth = 1;
    label->setBackgroundColor(ui::Color::white());
  }
  cell->addSubview(label);
  return cell;
}

std::shared_ptr<ui::ReusableView> NewsCateRssController::collectionViewViewForSupplementaryElement(
    ui::CollectionView& collection, const std::string& kind, const ui::IndexPath& path) {
  auto view = collection.dequeueReusableSupplementaryView(kind, kHeaderIdentifier, path);
  auto* header = dynamic_cast<NewsRssReusableView*>(view.get());
  // A view of another class, or none at all, goes back as it came.
  if (!header) return view;
  const auto s = static_cast<size_t>(path.section - 1);
  // The name stays empty for section 0, whose heading is a fixed text and not a group's name.
  const std::string name = path.section >= 1 && s < sections_.size() ? sections_[s].sectionName : std::string();
  if (path.section == 0) {
    header->updateReusableView(rssHeaderText("已订阅栏目", "  长按并拖动可以调整频道顺序"), false);
  } else if (path.section == 1) {
    header->updateReusableView(rssHeaderText(name, "  点击以下频道添加订阅"), false);
  } else if (path.section <= 3) {
    ui::AttributedString text(name);
    text.addFont(ui::Font::systemFont(16), 0, text.length());
    text.addColor(ui::Color::rgb255(139, 139, 139), 0, text.length());
    header->updateReusableView(text, true);
  }
  return view;
}

std::optional<ui::Size> NewsCateRssController::collectionViewSizeForItemAtIndexPath(ui::CollectionView&,
                                                                                    const ui::IndexPath&) {
  return ui::Size{rssScreenWidth() / 4, kItemHeight};
}

std::optional<ui::EdgeInsets> NewsCateRssController::collectionViewInsetForSectionAtIndex(ui::CollectionView&,
                                                                                          int64_t) {
  return ui::EdgeInsets{};
}

void NewsCateRssController::collectionViewDidSelectItemAtIndexPath(ui::CollectionView&, const ui::IndexPath& path) {
  auto channel = channelAt(path);
  if (!channel) return;
  if (path.section > 0) {
    // A new subscription goes to the end of the list. The reload inside exchange() then takes it
    // out of its catalogue group.
    subscribed_.push_back(channel);
    exchange();
    reload();
    return;
  }
  if (rssIsFixed(*channel)) return;
  // channelAt() returned a channel for this path, so the row is known to lie inside subscribed_
  // and the iterator is valid.
  subscribed_.erase(subscribed_.begin() + path.row);
  exchange();
}

// Only subscriptions that are not fixed can be picked up; catalogue channels are added by a tap
// instead.
bool NewsCateRssController::collectionViewCanMoveItemAtIndexPath(ui::CollectionView&, const ui::IndexPath& path) {
  auto channel = path.section == 0 ? channelAt(path) : nullptr;
  return channel && !rssIsFixed(*channel);
}

bool NewsCateRssController::collectionViewItemAtIndexPathCanMoveToIndexPath(ui::CollectionView&, const ui::IndexPath&,
                                                                            const ui::IndexPath&) {
  // While the finger moves, every target is accepted. Whether the drop counts is decided when the
  // drag ends.
  return true;
}

void NewsCateRssController::collectionViewLayoutWillBeginDraggingItemAtIndexPath(ui::CollectionView&,
                                                                                 ui::CollectionViewLayout&,
                                                                                 const ui::IndexPath& path) {
  foundation::log::console("will begin drag");
  // Remembered for the end of the drag, which needs the starting place as well as the final one.
  fromIndexPath_ = path;
}

void NewsCateRssController::collectionViewLayoutDidBeginDraggingItemAtIndexPath(ui::CollectionView&,
                                                                                ui::CollectionViewLayout&,
                                                                                const ui::IndexPath&) {
  foundation::log::console("did begin drag");
}

void NewsCateRssController::collectionViewLayoutWillEndDraggingItemAtIndexPath(ui::CollectionView&,
                                                                               ui::CollectionViewLayout&,
                                                                               const ui::IndexPath&) {
  foundation::log::console("will end drag");
}

void NewsCateRssController::collectionViewLayoutDidEndDraggingItemAtIndexPath(ui::CollectionView&,
                                                                              ui::CollectionViewLayout&,
                                                                              const ui::IndexPath& path) {
  foundation::log::console("did end drag");
  if (path.section == 0 && fromIndexPath_ && fromIndexPath_->section == 0) {
    const auto d = static_cast<size_t>(path.row), c = static_cast<size_t>(fromIndexPath_->row);
    // The dragged channel and the one at the target trade places, and the channels between them
    // stay: with A, B, C, D, dragging B to the last place gives A, D, C, B. A fixed channel at the
    // target refuses the drop. The start needs no such test, because a fixed channel cannot be
    // picked up.
    if (d < subscribed_.size() && c < subscribed_.size() && !rssIsFixed(*subscribed_[d])) {
      std::swap(subscribed_[d], subscribed_[c]);
      exchange();
    }
  }
  // The start is forgotten whatever the outcome, so it cannot be paired with a later drop. The
  // reload after it puts the cells back in the order of the lists when a drop was refused.
  fromIndexPath_.reset();
  reload();
}

TVAPP_INTERFACE_REGISTRATIONS(NewsCateRssController) {
  registerScreen<NewsCateRssController>();
  ui::Nib::registerBuilder(NewsCateRssController::kInterfaceFile, buildNewsCateRssController);
}
