#pragma once

#include "platform/ui/ReusableView.h"
#include "platform/ui/ScrollView.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace ui {

class CollectionView;
class CollectionViewCell;
class CollectionViewLayout;

// Makes the view a dragged cell shows under the finger.
class DragSelectViewDelegate {
 public:
  virtual ~DragSelectViewDelegate() = default;
  virtual std::shared_ptr<View> onDragSelectView(CollectionViewCell& cell) = 0;
};

// An item of a collection: a content view for its subviews, selection and highlight.
class CollectionViewCell : public ReusableView {
 public:
  CollectionViewCell() : contentView_(std::make_shared<View>()) {}
  explicit CollectionViewCell(const Rect& frame) : CollectionViewCell() { setFrame(frame); }
  // Made part of the cell on first use.
  View& contentView();
  bool isSelected() const { return selected_; }
  virtual void setSelected(bool selected) { selected_ = selected; }
  bool isHighlighted() const { return highlighted_; }
  virtual void setHighlighted(bool highlighted) { highlighted_ = highlighted; }
  const std::shared_ptr<View>& selectedBackgroundView() const { return selectedBackground_; }
  void setSelectedBackgroundView(std::shared_ptr<View> v) { selectedBackground_ = std::move(v); }
  // The view lifted while the item is dragged to a new place: the drag-select delegate's view when
  // there is one, else none (the cell itself is lifted).
  virtual std::shared_ptr<View> dragSnapshotView();
  // Held weakly: the screen that builds a collection's cells makes their drag snapshots while it
  // lives, and no longer.
  void setDragSelectDelegate(const std::shared_ptr<DragSelectViewDelegate>& d) { dragSelectDelegate_ = d; }
  std::shared_ptr<DragSelectViewDelegate> dragSelectDelegate() const { return dragSelectDelegate_.lock(); }
  void layoutSubviews() override;
  std::string dumpDetails() const override;

 private:
  std::shared_ptr<View> contentView_, selectedBackground_;
  std::weak_ptr<DragSelectViewDelegate> dragSelectDelegate_;
  bool selected_ = false, highlighted_ = false;
};

using CollectionViewCellRef = std::shared_ptr<CollectionViewCell>;

inline const std::string kCollectionElementKindSectionHeader = "UICollectionElementKindSectionHeader";
inline const std::string kCollectionElementKindSectionFooter = "UICollectionElementKindSectionFooter";

class CollectionViewDataSource {
 public:
  virtual ~CollectionViewDataSource() = default;
  virtual int64_t numberOfSectionsInCollectionView(CollectionView&) { return 1; }
  virtual int64_t collectionViewNumberOfItemsInSection(CollectionView&, int64_t section) = 0;
  virtual CollectionViewCellRef collectionViewCellForItemAtIndexPath(CollectionView&, const IndexPath&) = 0;
  virtual std::shared_ptr<ReusableView> collectionViewViewForSupplementaryElement(CollectionView&,
                                                                                  const std::string& kind,
                                                                                  const IndexPath&) {
    return nullptr;
  }
  // Moving items (the reorderable layout asks these).
  virtual bool collectionViewCanMoveItemAtIndexPath(CollectionView&, const IndexPath&) { return false; }
};

// The collection's delegate, with the flow layout's questions (empty answers: the layout's own
// values).
class CollectionViewDelegate : public ScrollViewDelegate {
 public:
  virtual bool collectionViewShouldSelectItemAtIndexPath(CollectionView&, const IndexPath&) { return true; }
  virtual void collectionViewDidSelectItemAtIndexPath(CollectionView&, const IndexPath&) {}
  virtual void collectionViewDidDeselectItemAtIndexPath(CollectionView&, const IndexPath&) {}
  virtual void collectionViewWillDisplayCell(CollectionView&, CollectionViewCell&, const IndexPath&) {}
  virtual std::optional<Size> collectionViewSizeForItemAtIndexPath(CollectionView&, const IndexPath&) {
    return std::nullopt;
  }
  virtual std::optional<EdgeInsets> collectionViewInsetForSectionAtIndex(CollectionView&, int64_t) {
    return std::nullopt;
  }
  virtual std::optional<double> collectionViewMinimumLineSpacingForSection(CollectionView&, int64_t) {
    return std::nullopt;
  }
  virtual std::optional<double> collectionViewMinimumInteritemSpacingForSection(CollectionView&, int64_t) {
    return std::nullopt;
  }
  virtual std::optional<Size> collectionViewReferenceSizeForHeaderInSection(CollectionView&, int64_t) {
    return std::nullopt;
  }
  virtual std::optional<Size> collectionViewReferenceSizeForFooterInSection(CollectionView&, int64_t) {
    return std::nullopt;
  }
};

// Where items and supplementary views go. Subclasses (the flow layout, a reorderable layout)
// compute frames in prepareLayout.
class CollectionViewLayout {
 public:
  virtual ~CollectionViewLayout() = default;
  virtual void prepareLayout(CollectionView& collection) = 0;
  virtual Size collectionViewContentSize() const = 0;
  virtual std::optional<Rect> frameForItem(const IndexPath& path) const = 0;
  virtual std::optional<Rect> frameForSupplementaryView(const std::string& kind, int64_t section) const = 0;
  // Items whose frames meet the rectangle, in order.
  virtual std::vector<IndexPath> itemsInRect(const Rect& rect) const = 0;
  CollectionView* collectionView() const { return collection_; }

 protected:
  CollectionView* collection_ = nullptr;
};

enum class ScrollDirection { Vertical, Horizontal };

// Items in lines (rows when scrolling vertically, columns when horizontally): a line takes as many
// items as fit across; lines that are followed by others spread their items over the width, the
// last line keeps the minimum spacing. Section headers and footers span the width.
class CollectionViewFlowLayout : public CollectionViewLayout {
 public:
  Size itemSize{50, 50};
  double minimumLineSpacing = 10;
  double minimumInteritemSpacing = 10;
  EdgeInsets sectionInset;
  ScrollDirection scrollDirection = ScrollDirection::Vertical;
  Size headerReferenceSize, footerReferenceSize;

  void prepareLayout(CollectionView& collection) override;
  Size collectionViewContentSize() const override { return contentSize_; }
  std::optional<Rect> frameForItem(const IndexPath& path) const override;
  std::optional<Rect> frameForSupplementaryView(const std::string& kind, int64_t section) const override;
  std::vector<IndexPath> itemsInRect(const Rect& rect) const override;

 private:
  std::map<IndexPath, Rect> items_;
  std::map<int64_t, Rect> headers_, footers_;
  Size contentSize_;
};

enum CollectionViewScrollPosition : unsigned {
  CollectionScrollNone = 0,
  CollectionScrollTop = 1 << 0,
  CollectionScrollCenteredVertically = 1 << 1,
  CollectionScrollBottom = 1 << 2,
  CollectionScrollLeft = 1 << 3,
  CollectionScrollCenteredHorizontally = 1 << 4,
  CollectionScrollRight = 1 << 5,
};

// A scrolling grid of items placed by its layout, with cells and section headers/footers by reuse
// identifier, only the items in sight having cells. Taps select items.
class CollectionView : public ScrollView {
 public:
  CollectionView(const Rect& frame, std::shared_ptr<CollectionViewLayout> layout);

  CollectionViewLayout& collectionViewLayout() { return *layout_; }
  CollectionViewDataSource* dataSource() const { return dataSource_.get(); }
  void setDataSource(CollectionViewDataSource* d) { dataSource_.set(d); }
  CollectionViewDelegate* collectionDelegate() const { return collectionDelegate_.get(); }
  // Also the scroll view's delegate.
  void setCollectionDelegate(CollectionViewDelegate* d);

  void registerCellFactory(const std::string& id, std::function<CollectionViewCellRef()> factory);
  void registerNib(const std::string& nibName, const std::string& id) { cells_.registerNib(nibName, id); }
  void registerSupplementaryFactoryForTesting(const std::string& kind, const std::string& id,
                                              std::function<std::shared_ptr<ReusableView>()> factory);
  void registerSupplementaryNib(const std::string& nibName, const std::string& kind, const std::string& id) {
    supplementary_.registerNib(nibName, kind + "/" + id);
  }
  CollectionViewCellRef dequeueReusableCell(const std::string& id, const IndexPath& path);
  std::shared_ptr<ReusableView> dequeueReusableSupplementaryView(const std::string& kind, const std::string& id,
                                                                 const IndexPath& path);

  void reloadData();
  void deleteItems(const std::vector<IndexPath>&) { reloadData(); }
  // Runs the changes, then reloads; the completion comes on the main loop.
  void performBatchUpdates(const std::function<void()>& updates, std::function<void(bool)> completion = {});

  int64_t numberOfSections() const { return static_cast<int64_t>(counts_.size()); }
  int64_t numberOfItemsInSection(int64_t section) const;
  std::optional<IndexPath> indexPathForItemAtPoint(Point point) const;
  std::optional<IndexPath> indexPathForCell(const CollectionViewCell* cell) const;
  std::vector<IndexPath> indexPathsForVisibleItems() const;
  std::vector<CollectionViewCellRef> visibleCells() const;
  CollectionViewCell* cellForItemAtIndexPath(const IndexPath& path) const;
  void scrollToItem(const IndexPath& path, unsigned position, bool animated);

  bool allowsSelection() const { return allowsSelection_; }
  void setAllowsSelection(bool v) { allowsSelection_ = v; }
  bool allowsMultipleSelection() const { return allowsMultiple_; }
  void setAllowsMultipleSelection(bool v) { allowsMultiple_ = v; }
  void deselectItem(const IndexPath& path, bool animated);

  void touchesBegan(const std::vector<Touch*>& touches, const Event& event) override;
  void touchesEnded(const std::vector<Touch*>& touches, const Event& event) override;
  void touchesCancelled(const std::vector<Touch*>& touches, const Event& event) override;
  void setFrame(const Rect& frame) override;
  void layoutSubviews() override;
  std::string dumpDetails() const override;

 protected:
  void didChangeContentOffset() override;

 private:
  void computeLayout();
  void layoutVisible(const std::set<IndexPath>& refetch = {});
  void userSelect(const IndexPath& path);
  bool isValid(const IndexPath& path) const;

  std::shared_ptr<CollectionViewLayout> layout_;
  DelegateRef<CollectionViewDataSource> dataSource_;
  DelegateRef<CollectionViewDelegate> collectionDelegate_;
  ReusePool cells_, supplementary_;
  std::vector<int64_t> counts_;
  std::map<IndexPath, CollectionViewCellRef> visible_;
  std::map<int64_t, std::shared_ptr<ReusableView>> headers_, footers_;
  std::set<IndexPath> selected_;
  std::optional<IndexPath> touched_;
  bool allowsSelection_ = true, allowsMultiple_ = false, loaded_ = false, laying_ = false;
};

using CollectionViewRef = std::shared_ptr<CollectionView>;

}  // namespace ui
