#pragma once

#include "platform/ui/CollectionView.h"
#include "platform/ui/Gesture.h"

#include <memory>
#include <optional>

namespace ui {

// What a reorderable collection asks its data source. The layout moves cells on screen only; the
// data source decides at the end of a drag what the move means for its data.
class ReorderableCollectionViewDataSource {
 public:
  virtual ~ReorderableCollectionViewDataSource() = default;
  virtual bool collectionViewCanMoveItemAtIndexPath(CollectionView&, const IndexPath&) { return false; }
  virtual bool collectionViewItemAtIndexPathCanMoveToIndexPath(CollectionView&, const IndexPath&, const IndexPath&) {
    return true;
  }
  virtual void collectionViewItemAtIndexPathWillMoveToIndexPath(CollectionView&, const IndexPath&, const IndexPath&) {}
  virtual void collectionViewItemAtIndexPathDidMoveToIndexPath(CollectionView&, const IndexPath&, const IndexPath&) {}
};

// The four moments of a drag; the index path is where the lifted item is at that moment (at the
// end: where it came to rest).
class ReorderableCollectionViewDelegate {
 public:
  virtual ~ReorderableCollectionViewDelegate() = default;
  virtual void collectionViewLayoutWillBeginDraggingItemAtIndexPath(CollectionView&, CollectionViewLayout&,
                                                                    const IndexPath&) {}
  virtual void collectionViewLayoutDidBeginDraggingItemAtIndexPath(CollectionView&, CollectionViewLayout&,
                                                                   const IndexPath&) {}
  virtual void collectionViewLayoutWillEndDraggingItemAtIndexPath(CollectionView&, CollectionViewLayout&,
                                                                  const IndexPath&) {}
  virtual void collectionViewLayoutDidEndDraggingItemAtIndexPath(CollectionView&, CollectionViewLayout&,
                                                                 const IndexPath&) {}
};

// A flow layout whose items a long press lifts and a drag moves: the lifted item's snapshot
// (the cell's dragSnapshotView, else the cell itself) follows the finger, and the other items of its
// section make room where it would land. The layout installs its long-press recogniser on the
// collection view the first time it lays it out.
class ReorderableCollectionViewFlowLayout : public CollectionViewFlowLayout {
 public:
  static constexpr double kMinimumPressDuration = 0.5;

  ReorderableCollectionViewFlowLayout() = default;
  ReorderableCollectionViewDataSource* reorderDataSource() const { return dataSource_.get(); }
  void setReorderDataSource(ReorderableCollectionViewDataSource* d) { dataSource_.set(d); }
  ReorderableCollectionViewDelegate* reorderDelegate() const { return delegate_.get(); }
  void setReorderDelegate(ReorderableCollectionViewDelegate* d) { delegate_.set(d); }

  void prepareLayout(CollectionView& collection) override;
  std::optional<Rect> frameForItem(const IndexPath& path) const override;

 private:
  void handleLongPress(GestureRecognizer& recognizer);
  void begin(CollectionView& collection, Point point);
  void move(CollectionView& collection, Point point);
  void end(CollectionView& collection);
  // The item slot (by its own frame, before any rearrangement) under a point.
  std::optional<IndexPath> slotAt(const CollectionView& collection, Point point) const;

  DelegateRef<ReorderableCollectionViewDataSource> dataSource_;
  DelegateRef<ReorderableCollectionViewDelegate> delegate_;
  std::shared_ptr<LongPressGestureRecognizer> longPress_;
  CollectionView* installedOn_ = nullptr;
  std::optional<IndexPath> from_, to_;
  std::shared_ptr<View> lifted_;
  std::weak_ptr<CollectionViewCell> liftedCell_;
  Point grabOffset_;
};

}  // namespace ui
