/*
 * Loads the child categories of one category and shows them as a grid of pictures scaled to the
 * grid's width. The entry must be set before the view loads, because loading the view sends the
 * first request from it; a pull-down sends the request again. An accepted reply replaces lists_,
 * which the data source methods and the touch handler index by item, and then reloads the grid. A
 * touched item becomes a topic page pushed on the navigation controller, which is held weakly
 * here.
 */
#include "view/services/ScreenSpecialViewController.h"

#include "lib/DataCenter/CategoryModel.h"
#include "lib/DataCenter/ResponseModel.h"
#include "lib/DataCenter/class/netService/MobService.h"
#include "view/common/AutoZoomImageView.h"
#include "view/common/JumpDispatcher.h"
#include "view/common/ScreenFactory.h"
#include "view/common/ScrollViewRefresh.h"
#include "view/news/SpecialMiniController.h"
#include "view/services/ScreenSpecialCollectionViewCell.h"

#include "platform/foundation/Json.h"
#include "platform/ui/Image.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Nib.h"

ScreenSpecialViewController::ScreenSpecialViewController() = default;

ScreenSpecialViewController::~ScreenSpecialViewController() = default;

// Anything but an object is replaced by an empty one, so later lookups by key work on an object.
void ScreenSpecialViewController::setDictInfo(const Json& value) {
  dictInfo_ = value.is_object() ? value : Json::object();
}

// Null when no controller was set or once it is gone, so callers must check the result.
ui::NavigationController* ScreenSpecialViewController::nav() const { return nav_.lock().get(); }

// Only a weak reference is kept, so the page does not keep the navigation controller alive. Null
// clears it, and so does a controller that no shared pointer owns, since its weak_from_this()
// locks to null.
void ScreenSpecialViewController::setNav(ui::NavigationController* value) {
  nav_.reset();
  if (value) nav_ = std::static_pointer_cast<ui::NavigationController>(value->weak_from_this().lock());
}

// A grid 640 wide gives a scale of 2, so a 90 × 80 item becomes 180 × 160. The height follows the
// width too, which keeps the item's proportions.
ui::Rect ScreenSpecialViewController::getFrameWith320WidthFrame(const ui::Rect& frame, double gridWidth) {
  const double scale = gridWidth / kDesignWidth;
  return ui::Rect(frame.x() * scale, frame.y() * scale, frame.width() * scale, frame.height() * scale);
}

ui::Rect ScreenSpecialViewController::getFrameWith320WidthFrame(const ui::Rect& frame) const {
  // Before the view loads there is no grid; the scale is then 1 and the frame comes back
  // unchanged.
  const double width = collectionView_ ? collectionView_->bounds().width() : kDesignWidth;
  return getFrameWith320WidthFrame(frame, width);
}

void ScreenSpecialViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  lists_.clear();
  auto layout = std::make_shared<ui::CollectionViewFlowLayout>();
  layout->minimumLineSpacing = 0;
  layout->minimumInteritemSpacing = 0;
  collectionView_ = std::make_shared<ui::CollectionView>(view()->bounds(), layout);
  collectionView_->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
  collectionView_->setBackgroundColor(ui::Color::white());
  collectionView_->setAlwaysBounceVertical(true);
  collectionView_->setDataSource(this);
  collectionView_->setCollectionDelegate(this);
  view()->addSubview(collectionView_);
  loadListsData();
  collectionView_->registerNib(ScreenSpecialCollectionViewCell::kInterfaceFile, kCellIdentifier);
  // The callback holds the page weakly and does nothing once the page is gone; a strong capture
  // would keep the page alive for as long as the callback exists.
  std::weak_ptr<ScreenSpecialViewController> weak = sharedAs<ScreenSpecialViewController>();
  addHeaderWithCallback(*collectionView_, [weak] {
    auto self = weak.lock();
    if (!self) return;
    self->loadListsData();
    // The header does not wait for the reply.
    if (self->collectionView_) headerEndRefreshing(*self->collectionView_);
  });
}

void ScreenSpecialViewController::loadListsData() {
  const Json params = {
      {"_ck", kCategoryFields}, {"_nk", kCategoryFields}, {"catid", foundation::jsonString(dictInfo_, "type_value")}};
  // If a pull-down sends request 2 while request 1 is pending, latestRequest_ is 2 and onLists
  // drops the reply carrying 1, whichever arrives first.
  const uint64_t request = ++latestRequest_;
  std::weak_ptr<ScreenSpecialViewController> weak = sharedAs<ScreenSpecialViewController>();
  // Refusals and transport failures are silent: the grid keeps what it shows.
  MobService::sharedInstance().requestWithInfo(
      params, kCategoryAction, "POST",
      [weak, request](const ResponseModel& reply) {
        if (auto self = weak.lock()) self->onLists(reply, request);
      },
      [](const std::string&) {});
}

void ScreenSpecialViewController::onLists(const ResponseModel& reply, uint64_t request) {
  if (reply.code() != 0 || request != latestRequest_) return;
  lists_.clear();
  const Json& data = reply.data();
  // An accepted reply without children leaves lists_ empty, so the reload clears the grid; a
  // refused or outdated one has already returned and changed nothing.
  if (data.is_object() && data.contains("children")) lists_ = modelsFromArray<CategoryModel>(data.at("children"));
  if (collectionView_) collectionView_->reloadData();
}

int64_t ScreenSpecialViewController::collectionViewNumberOfItemsInSection(ui::CollectionView&, int64_t) {
  return static_cast<int64_t>(lists_.size());
}

std::optional<ui::Size> ScreenSpecialViewController::collectionViewSizeForItemAtIndexPath(ui::CollectionView& view,
                                                                                          const ui::IndexPath&) {
  const ui::Rect item = getFrameWith320WidthFrame(ui::Rect(0, 0, kItemWidth, kItemHeight), view.bounds().width());
  return ui::Size(item.width(), item.height());
}

ui::CollectionViewCellRef ScreenSpecialViewController::collectionViewCellForItemAtIndexPath(ui::CollectionView& view,
                                                                                            const ui::IndexPath& path) {
  auto cell =
      std::dynamic_pointer_cast<ScreenSpecialCollectionViewCell>(view.dequeueReusableCell(kCellIdentifier, path));
  if (!cell)
    cell = ui::Nib::loadFirst<ScreenSpecialCollectionViewCell>(ScreenSpecialCollectionViewCell::kInterfaceFile);
  if (!cell) return std::make_shared<ui::CollectionViewCell>();
  const size_t item = static_cast<size_t>(path.item());
  if (path.item() < 0 || item >= lists_.size() || !lists_[item] || !cell->autoImgView) return cell;
  // A picture shows no text: the category's name lets a person (and the shell) find the item.
  cell->setAccessibilityIdentifier(lists_[item]->catname.value_or(""));
  cell->autoImgView->setType(2);
  cell->autoImgView->setImageUrl(lists_[item]->image.value_or(""), ui::Image::named(kPlaceholderImage));
  return cell;
}

void ScreenSpecialViewController::collectionViewDidSelectItemAtIndexPath(ui::CollectionView&,
                                                                         const ui::IndexPath& path) {
  const size_t item = static_cast<size_t>(path.item());
  if (path.item() < 0 || item >= lists_.size() || !lists_[item]) return;
  const CategoryModel& category = *lists_[item];
  auto topic = screenFromInterfaceFile<SpecialMiniController>();
  if (!topic) return;
  topic->setCatId(category.catid.value_or(""));
  topic->setIsOriginal(true);
  topic->setTitles(category.catname.value_or(""));
  // The page itself is the host when the navigation controller is gone or was not set.
  ui::ViewController* host = nav();
  JumpDispatcher::shared().pushViewController(host ? host : this, topic);
}
