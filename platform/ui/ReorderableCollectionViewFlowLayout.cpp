/*
 * Turns a long press into a drag that rearranges items on screen while the data source keeps its
 * own order. The recogniser's states drive begin, move and end, which share the start place, the
 * current landing place and the lifted view. While both places are set, frameForItem hands out
 * shifted frames, so a layout pass shows the gap. Hit testing during the drag uses the unshifted
 * frames instead. A press that begin turns down leaves the start place empty, and move and end
 * then do nothing.
 */
#include "platform/ui/ReorderableCollectionViewFlowLayout.h"

namespace ui {

void ReorderableCollectionViewFlowLayout::prepareLayout(CollectionView& collection) {
  CollectionViewFlowLayout::prepareLayout(collection);
  // Layout is prepared many times, but one collection gets one recogniser; a different collection
  // gets a new one.
  if (installedOn_ == &collection) return;
  installedOn_ = &collection;
  longPress_ = std::make_shared<LongPressGestureRecognizer>();
  longPress_->setMinimumPressDuration(kMinimumPressDuration);
  longPress_->addTarget(this, [this](GestureRecognizer& g) { handleLongPress(g); });
  collection.addGestureRecognizer(longPress_);
}

std::optional<Rect> ReorderableCollectionViewFlowLayout::frameForItem(const IndexPath& p) const {
  // With no drag on, in other sections, or when the landing place is in another section, the plain
  // frames stand.
  if (!from_ || !to_ || p.section != from_->section || to_->section != from_->section)
    return CollectionViewFlowLayout::frameForItem(p);
  // The items between the start and the landing place move one place towards the start.
  int64_t row = p.row;
  // Dragging row 1 to 3 gives row 1 slot 3, and rows 2 and 3 take slots 1 and 2. Dragging 3 to 1
  // gives row 3 slot 1, and rows 1 and 2 take slots 2 and 3.
  const int64_t from = from_->row, to = to_->row;
  if (row == from)
    row = to;
  else if (from < to && row > from && row <= to)
    row -= 1;
  else if (to < from && row >= to && row < from)
    row += 1;
  return CollectionViewFlowLayout::frameForItem({p.section, row});
}

std::optional<IndexPath> ReorderableCollectionViewFlowLayout::slotAt(const CollectionView&, Point point) const {
  // The tiny rectangle only gathers candidates; contains decides. Plain frames keep the slots
  // still while the items shift.
  for (const auto& p : CollectionViewFlowLayout::itemsInRect(Rect(point.x, point.y, 0.001, 0.001)))
    if (auto f = CollectionViewFlowLayout::frameForItem(p); f && f->contains(point)) return p;
  return std::nullopt;
}

void ReorderableCollectionViewFlowLayout::handleLongPress(GestureRecognizer& recognizer) {
  auto* collection = dynamic_cast<CollectionView*>(recognizer.view());
  if (!collection) return;
  auto keep = collection->weak_from_this().lock();
  const Point point = recognizer.locationInView(collection);
  switch (recognizer.state()) {
    case GestureState::Began: begin(*collection, point); break;
    case GestureState::Changed: move(*collection, point); break;
    case GestureState::Ended:
    case GestureState::Cancelled:
    case GestureState::Failed: end(*collection); break;
    default: break;
  }
}

void ReorderableCollectionViewFlowLayout::begin(CollectionView& collection, Point point) {
  auto path = collection.indexPathForItemAtPoint(point);
  if (!path) return;
  auto* ds = reorderDataSource();
  if (!ds || !ds->collectionViewCanMoveItemAtIndexPath(collection, *path)) return;
  auto* cell = collection.cellForItemAtIndexPath(*path);
  if (!cell) return;
  if (auto* d = reorderDelegate()) d->collectionViewLayoutWillBeginDraggingItemAtIndexPath(collection, *this, *path);
  // Set only after every refusal has been passed.
  from_ = to_ = *path;
  liftedCell_ = std::static_pointer_cast<CollectionViewCell>(cell->weak_from_this().lock());
  lifted_ = cell->dragSnapshotView();
  if (lifted_) {
    lifted_->setFrame(cell->frame());
    collection.addSubview(lifted_);
    cell->setHidden(true);
  } else {
    lifted_ = std::static_pointer_cast<View>(cell->weak_from_this().lock());
    collection.bringSubviewToFront(cell);
  }
  // A finger at (110, 60) on a centre of (100, 50) keeps (10, 10), so the view does not jump to
  // centre on the finger.
  grabOffset_ = {point.x - lifted_->center().x, point.y - lifted_->center().y};
  if (auto* d = reorderDelegate()) d->collectionViewLayoutDidBeginDraggingItemAtIndexPath(collection, *this, *path);
}

void ReorderableCollectionViewFlowLayout::move(CollectionView& collection, Point point) {
  if (!from_ || !lifted_) return;
  lifted_->setCenter({point.x - grabOffset_.x, point.y - grabOffset_.y});
  auto target = slotAt(collection, point);
  if (!target || *target == *to_) return;
  auto* ds = reorderDataSource();
  if (!ds || !ds->collectionViewItemAtIndexPathCanMoveToIndexPath(collection, *to_, *target)) return;
  const IndexPath previous = *to_;
  ds->collectionViewItemAtIndexPathWillMoveToIndexPath(collection, previous, *target);
  // Must precede the layout pass, which reads the new landing place through frameForItem.
  to_ = *target;
  collection.layoutSubviews();
  // The lifted view stays under the finger, whatever the relayout did to the cell it stands for.
  lifted_->setCenter({point.x - grabOffset_.x, point.y - grabOffset_.y});
  if (ds) ds->collectionViewItemAtIndexPathDidMoveToIndexPath(collection, previous, *target);
}

void ReorderableCollectionViewFlowLayout::end(CollectionView& collection) {
  if (!from_) return;
  // Copied because the last delegate call comes after the places are cleared.
  const IndexPath rest = *to_;
  if (auto* d = reorderDelegate()) d->collectionViewLayoutWillEndDraggingItemAtIndexPath(collection, *this, rest);
  auto cell = liftedCell_.lock();
  // Without a snapshot the lifted view is the cell itself, which must stay in the collection.
  if (lifted_ && lifted_ != cell) lifted_->removeFromSuperview();
  if (cell) cell->setHidden(false);
  lifted_.reset();
  liftedCell_.reset();
  from_.reset();
  to_.reset();
  collection.layoutSubviews();
  if (auto* d = reorderDelegate()) d->collectionViewLayoutDidEndDraggingItemAtIndexPath(collection, *this, rest);
}

}  // namespace ui
