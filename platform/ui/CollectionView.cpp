/*
 * Shows data-source items as cells, fetching cells only for the items inside the current bounds. A
 * reload caches the item counts, has the layout compute all frames from them, places headers and
 * footers and fetches the cells anew. Scrolling runs just layoutVisible(), which gives up cells
 * that left the bounds and fetches those that came in. Selection is stored by index path rather
 * than in the cells, so it outlasts their reuse. Touches are mapped to an index path through the
 * layout's frames and end in userSelect(), which updates the selection and tells the delegate.
 */
#include "platform/ui/CollectionView.h"

#include "platform/foundation/Logger.h"
#include "platform/foundation/RunLoop.h"

#include <algorithm>

namespace ui {

// Cell

View& CollectionViewCell::contentView() {
  // The content view joins the cell on first access, at index 0 so that subviews added earlier
  // come after it in the list.
  if (!contentView_->superview()) {
    contentView_->setFrame(bounds());
    contentView_->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
    insertSubview(contentView_, 0);
  }
  return *contentView_;
}

std::shared_ptr<View> CollectionViewCell::dragSnapshotView() {
  if (auto d = dragSelectDelegate()) return d->onDragSelectView(*this);
  return nullptr;
}

void CollectionViewCell::layoutSubviews() {
  if (contentView_->superview()) contentView_->setFrame(bounds());
}

std::string CollectionViewCell::dumpDetails() const {
  std::string out;
  if (!reuseIdentifier().empty()) out += " reuse=" + reuseIdentifier();
  if (selected_) out += " selected";
  if (highlighted_) out += " highlighted";
  return out;
}

// Flow layout

void CollectionViewFlowLayout::prepareLayout(CollectionView& cv) {
  collection_ = &cv;
  items_.clear();
  headers_.clear();
  footers_.clear();
  auto* d = cv.collectionDelegate();
  bool vertical = scrollDirection == ScrollDirection::Vertical;
  // Works in (along, across) coordinates: along is the scrolling direction.
  double across = vertical ? cv.frame().width() : cv.frame().height();
  // Maps back to x and y: rect(30, 0, 50, 320) is 320 wide and 50 high at y 30 when scrolling
  // vertically, but 50 wide and 320 high at x 30 when scrolling horizontally.
  auto rect = [&](double a, double c, double lenA, double lenC) {
    return vertical ? Rect(c, a, lenC, lenA) : Rect(a, c, lenA, lenC);
  };
  double pos = 0;
  for (int64_t s = 0; s < cv.numberOfSections(); ++s) {
    // For each measure the delegate may answer per section; without a delegate, or on nullopt, the
    // layout's own value applies.
    EdgeInsets in = (d ? d->collectionViewInsetForSectionAtIndex(cv, s) : std::nullopt).value_or(sectionInset);
    double lineSpacing =
        (d ? d->collectionViewMinimumLineSpacingForSection(cv, s) : std::nullopt).value_or(minimumLineSpacing);
    double itemSpacing = (d ? d->collectionViewMinimumInteritemSpacingForSection(cv, s) : std::nullopt)
                             .value_or(minimumInteritemSpacing);
    Size header =
        (d ? d->collectionViewReferenceSizeForHeaderInSection(cv, s) : std::nullopt).value_or(headerReferenceSize);
    Size footer =
        (d ? d->collectionViewReferenceSizeForFooterInSection(cv, s) : std::nullopt).value_or(footerReferenceSize);
    double headerLen = vertical ? header.height : header.width;
    // A header of zero length gets no frame, and computeLayout() then asks the data source for no
    // view.
    if (headerLen > 0) headers_[s] = rect(pos, 0, headerLen, across);
    pos += headerLen;
    double startC = vertical ? in.left : in.top, endC = across - (vertical ? in.right : in.bottom);
    pos += vertical ? in.top : in.left;
    int64_t n = cv.numberOfItemsInSection(s);
    std::vector<std::pair<IndexPath, Size>> line;  // size as (along, across)
    // Places the collected line and empties it. Full lines are spread to both edges, while a
    // section's last line keeps the plain spacing. With 320 across, no insets, spacing 5 and three
    // items 100 wide, 20 points are left over, so the gap is 10 and the items start at 0, 110 and
    // 220; as a last line they start at 0, 105 and 210.
    auto flush = [&](bool last) {
      if (line.empty()) return;
      double used = 0, lineLen = 0;
      for (auto& [p, sz] : line) {
        used += sz.height;
        lineLen = std::max(lineLen, sz.width);
      }
      double gap = itemSpacing;
      if (!last && line.size() > 1)
        gap = std::max(itemSpacing, (endC - startC - used) / static_cast<double>(line.size() - 1));
      double c = startC;
      for (auto& [p, sz] : line) {
        // Items are centred along the scrolling direction within their line: one 40 high beside
        // one 60 high sits 10 lower.
        items_[p] = rect(pos + (lineLen - sz.width) / 2, c, sz.width, sz.height);
        c += sz.height + gap;
      }
      pos += lineLen;
      line.clear();
    };
    double c = startC;
    for (int64_t i = 0; i < n; ++i) {
      IndexPath p{s, i};
      Size sz = (d ? d->collectionViewSizeForItemAtIndexPath(cv, p) : std::nullopt).value_or(itemSize);
      double lenA = vertical ? sz.height : sz.width, lenC = vertical ? sz.width : sz.height;
      // The empty check lets an item wider than the section take a line of its own instead of
      // wrapping forever. The small slack keeps rounding errors from wrapping an item that fits
      // exactly.
      if (!line.empty() && c + lenC > endC + 1e-6) {
        flush(false);
        pos += lineSpacing;
        c = startC;
      }
      line.push_back({p, {lenA, lenC}});
      c += lenC + itemSpacing;
    }
    // Line spacing is added only between lines, so none follows this one. In a section without
    // items this does nothing, yet its insets, header and footer still take up length.
    flush(true);
    pos += vertical ? in.bottom : in.right;
    double footerLen = vertical ? footer.height : footer.width;
    if (footerLen > 0) footers_[s] = rect(pos, 0, footerLen, across);
    pos += footerLen;
  }
  contentSize_ = vertical ? Size{across, pos} : Size{pos, across};
}

std::optional<Rect> CollectionViewFlowLayout::frameForItem(const IndexPath& p) const {
  auto it = items_.find(p);
  if (it == items_.end()) return std::nullopt;
  return it->second;
}

std::optional<Rect> CollectionViewFlowLayout::frameForSupplementaryView(const std::string& kind, int64_t s) const {
  // Any kind other than the footer constant is looked up among the headers.
  const auto& m = kind == kCollectionElementKindSectionFooter ? footers_ : headers_;
  auto it = m.find(s);
  if (it == m.end()) return std::nullopt;
  return it->second;
}

// Checks every item's frame, and layoutVisible() calls it on each scroll step, so the cost grows
// with the total number of items.
std::vector<IndexPath> CollectionViewFlowLayout::itemsInRect(const Rect& r) const {
  std::vector<IndexPath> out;
  for (auto& [p, f] : items_)
    if (f.intersects(r)) out.push_back(p);
  return out;
}

// Collection view

CollectionView::CollectionView(const Rect& frame, std::shared_ptr<CollectionViewLayout> layout)
    : layout_(layout ? std::move(layout) : std::make_shared<CollectionViewFlowLayout>()) {
  setFrame(frame);
}

void CollectionView::setCollectionDelegate(CollectionViewDelegate* d) {
  // The same object is also handed to the scroll view as its delegate.
  collectionDelegate_.set(d);
  setDelegate(d);
}

void CollectionView::registerCellFactory(const std::string& id, std::function<CollectionViewCellRef()> factory) {
  cells_.registerFactory(id, [factory = std::move(factory)]() -> std::shared_ptr<ReusableView> { return factory(); });
}

void CollectionView::registerSupplementaryFactoryForTesting(const std::string& kind, const std::string& id,
                                                            std::function<std::shared_ptr<ReusableView>()> factory) {
  // Kind and identifier form one pool key, so a header and a footer may share an identifier.
  // dequeueReusableSupplementaryView() must build the key the same way.
  supplementary_.registerFactory(kind + "/" + id, std::move(factory));
}

CollectionViewCellRef CollectionView::dequeueReusableCell(const std::string& id, const IndexPath&) {
  // The cast yields null when the pool hands back nothing or a view that isn't a cell.
  return std::dynamic_pointer_cast<CollectionViewCell>(cells_.takeOrMake(id));
}

std::shared_ptr<ReusableView> CollectionView::dequeueReusableSupplementaryView(const std::string& kind,
                                                                               const std::string& id,
                                                                               const IndexPath&) {
  return supplementary_.takeOrMake(kind + "/" + id);
}

int64_t CollectionView::numberOfItemsInSection(int64_t s) const {
  // Answers from the cached counts, so after a data change the old number stands until
  // computeLayout() runs again.
  if (s < 0 || s >= numberOfSections()) return 0;
  return counts_[static_cast<size_t>(s)];
}

bool CollectionView::isValid(const IndexPath& p) const {
  return p.row >= 0 && p.row < numberOfItemsInSection(p.section);
}

void CollectionView::computeLayout() {
  // The counts must be complete before prepareLayout(), which reads them back through
  // numberOfItemsInSection(). Negative answers are treated as zero.
  counts_.clear();
  auto* ds = dataSource();
  int64_t sections = ds ? std::max<int64_t>(0, ds->numberOfSectionsInCollectionView(*this)) : 0;
  for (int64_t s = 0; s < sections; ++s)
    counts_.push_back(std::max<int64_t>(0, ds->collectionViewNumberOfItemsInSection(*this, s)));
  layout_->prepareLayout(*this);
  setContentSize(layout_->collectionViewContentSize());
  // Old headers and footers go back to the pool before the data source is asked for new ones, so
  // the same views can be reused in this pass.
  for (auto& [s, v] : headers_) supplementary_.give(v);
  for (auto& [s, v] : footers_) supplementary_.give(v);
  headers_.clear();
  footers_.clear();
  if (ds) {
    for (int64_t s = 0; s < sections; ++s) {
      for (const std::string* kind : {&kCollectionElementKindSectionHeader, &kCollectionElementKindSectionFooter}) {
        auto f = layout_->frameForSupplementaryView(*kind, s);
        if (!f) continue;
        auto view = ds->collectionViewViewForSupplementaryElement(*this, *kind, {s, 0});
        if (!view) continue;
        view->setFrame(*f);
        addSubview(view);
        (*kind == kCollectionElementKindSectionHeader ? headers_ : footers_)[s] = view;
      }
    }
  }
  // Selected paths beyond the new counts are dropped. Those still in range stay selected by
  // position, whatever item is there now.
  for (auto it = selected_.begin(); it != selected_.end();) it = isValid(*it) ? std::next(it) : selected_.erase(it);
}

void CollectionView::layoutVisible(const std::set<IndexPath>& refetch) {
  // The data source and the cells are called below and may lead back here. The flag turns such a
  // nested call away, so visible_ doesn't change while it is being walked.
  if (laying_) return;
  laying_ = true;
  auto wantedList = layout_->itemsInRect(bounds());
  std::set<IndexPath> wanted(wantedList.begin(), wantedList.end());
  for (auto it = visible_.begin(); it != visible_.end();) {
    // Paths in refetch are given up even if still wanted, which makes the second loop ask the data
    // source for them again.
    if (!wanted.count(it->first) || refetch.count(it->first)) {
      auto cell = it->second;
      // Cleared before pooling, so that a reused cell doesn't show an old touch.
      cell->setHighlighted(false);
      if (cell->reuseIdentifier().empty())
        cell->removeFromSuperview();
      else
        cells_.give(cell);
      it = visible_.erase(it);
    } else {
      ++it;
    }
  }
  std::vector<IndexPath> fresh;
  auto* ds = dataSource();
  for (const auto& p : wanted) {
    CollectionViewCellRef cell;
    if (auto it = visible_.find(p); it != visible_.end()) {
      cell = it->second;
    } else {
      cell = ds ? ds->collectionViewCellForItemAtIndexPath(*this, p) : nullptr;
      if (!cell) {
        // The empty cell is stored like a real one, so the item isn't asked for, and logged, again
        // on every scroll step while it stays visible.
        foundation::log::error("collection: no cell for item " + toString(p) + "; an empty one stands in");
        cell = std::make_shared<CollectionViewCell>();
      }
      visible_[p] = cell;
      fresh.push_back(p);
    }
    if (auto f = layout_->frameForItem(p)) cell->setFrame(*f);
    // Index 0 puts cells ahead of the headers and footers, which were added with addSubview().
    if (cell->superview() != this) insertSubview(cell, 0);
    // A pooled cell may still carry another item's selection, so the state is set again from
    // selected_.
    bool selected = selected_.count(p) > 0;
    if (cell->isSelected() != selected) cell->setSelected(selected);
  }
  laying_ = false;
  // The delegate is told only after laying_ is cleared, so it may scroll or reload from this call.
  // That can change visible_, hence the fresh lookup for each path.
  if (auto* d = collectionDelegate())
    for (const auto& p : fresh)
      if (auto it = visible_.find(p); it != visible_.end()) d->collectionViewWillDisplayCell(*this, *it->second, p);
}

void CollectionView::reloadData() {
  // Set before any outside code runs, so a layout pass started from there doesn't begin a second
  // reload in layoutSubviews().
  loaded_ = true;
  // Keeps the view alive if a callback drops its last owner. Unlike shared_from_this(), lock()
  // just gives null when there is no shared owner.
  auto keep = weak_from_this().lock();
  computeLayout();
  std::set<IndexPath> all;
  for (auto& [p, c] : visible_) all.insert(p);
  layoutVisible(all);
}

// The changes take effect as one full reload, not as separate moves. The completion is posted to
// the main run loop instead of being called here, and receives true.
void CollectionView::performBatchUpdates(const std::function<void()>& updates, std::function<void(bool)> completion) {
  if (updates) updates();
  reloadData();
  if (completion) foundation::RunLoop::main().post([completion = std::move(completion)] { completion(true); });
}

void CollectionView::setFrame(const Rect& frame) {
  // Compared before the base class stores the new frame. A mere move keeps the layout, while a
  // resize may change where lines wrap.
  bool changed = frame.size != this->frame().size;
  ScrollView::setFrame(frame);
  if (loaded_ && changed) computeLayout();
  if (loaded_) layoutVisible();
}

void CollectionView::layoutSubviews() {
  // The first layout pass doubles as the initial load.
  if (!loaded_)
    reloadData();
  else
    layoutVisible();
}

void CollectionView::didChangeContentOffset() {
  if (loaded_) layoutVisible();
}

std::optional<IndexPath> CollectionView::indexPathForItemAtPoint(Point p) const {
  // The tiny rectangle only gathers candidates; contains() then rules out a neighbour that it
  // merely grazes.
  for (auto& ip : layout_->itemsInRect(Rect(p.x, p.y, 0.001, 0.001)))
    if (auto f = layout_->frameForItem(ip); f && f->contains(p)) return ip;
  return std::nullopt;
}

std::optional<IndexPath> CollectionView::indexPathForCell(const CollectionViewCell* cell) const {
  for (auto& [p, c] : visible_)
    if (c.get() == cell) return p;
  return std::nullopt;
}

std::vector<IndexPath> CollectionView::indexPathsForVisibleItems() const {
  std::vector<IndexPath> out;
  for (auto& [p, c] : visible_) out.push_back(p);
  return out;
}

std::vector<CollectionViewCellRef> CollectionView::visibleCells() const {
  std::vector<CollectionViewCellRef> out;
  for (auto& [p, c] : visible_) out.push_back(c);
  return out;
}

CollectionViewCell* CollectionView::cellForItemAtIndexPath(const IndexPath& p) const {
  auto it = visible_.find(p);
  // Null for an item that is off screen, even a selected one, so callers update selected_
  // separately.
  return it == visible_.end() ? nullptr : it->second.get();
}

void CollectionView::scrollToItem(const IndexPath& p, unsigned position, bool animated) {
  if (!loaded_) reloadData();
  auto f = layout_->frameForItem(p);
  if (!f) return;
  Point off = contentOffset();
  double w = frame().width(), h = frame().height();
  // The two axes are judged apart, so one flag from each can be combined, and an axis without a
  // flag keeps its offset. Centring an item at y 500 with height 100 in a view 400 high gives 550
  // - 200 = 350 before clamping.
  if (position & CollectionScrollLeft)
    off.x = f->x();
  else if (position & CollectionScrollCenteredHorizontally)
    off.x = f->midX() - w / 2;
  else if (position & CollectionScrollRight)
    off.x = f->maxX() - w;
  if (position & CollectionScrollTop)
    off.y = f->y();
  else if (position & CollectionScrollCenteredVertically)
    off.y = f->midY() - h / 2;
  else if (position & CollectionScrollBottom)
    off.y = f->maxY() - h;
  if (position == CollectionScrollNone) {
    scrollRectToVisible(*f, animated);
    return;
  }
  setContentOffset(clampOffset(off), animated);
}

// Doesn't tell the delegate; userSelect() does so itself, which keeps deselection from code
// silent.
void CollectionView::deselectItem(const IndexPath& p, bool) {
  selected_.erase(p);
  if (auto* cell = cellForItemAtIndexPath(p); cell && cell->isSelected()) cell->setSelected(false);
}

void CollectionView::userSelect(const IndexPath& p) {
  auto keep = weak_from_this().lock();
  if (!allowsSelection_) return;
  auto* d = collectionDelegate();
  // With multiple selection a second tap takes the item out again, without asking the delegate for
  // permission.
  if (allowsMultiple_ && selected_.count(p)) {
    deselectItem(p, false);
    if (d) d->collectionViewDidDeselectItemAtIndexPath(*this, p);
    return;
  }
  if (d && !d->collectionViewShouldSelectItemAtIndexPath(*this, p)) return;
  // Loops over a copy because deselectItem() erases from selected_. The delegate is read again
  // before each call, as an earlier callback may have replaced or cleared it. The tapped item
  // itself is skipped, so tapping it again keeps it selected and reports it once more.
  if (!allowsMultiple_)
    for (auto& other : std::set<IndexPath>(selected_)) {
      if (other == p) continue;
      deselectItem(other, false);
      if ((d = collectionDelegate())) d->collectionViewDidDeselectItemAtIndexPath(*this, other);
    }
  selected_.insert(p);
  if (auto* cell = cellForItemAtIndexPath(p)) cell->setSelected(true);
  if ((d = collectionDelegate())) d->collectionViewDidSelectItemAtIndexPath(*this, p);
}

void CollectionView::touchesBegan(const std::vector<Touch*>& touches, const Event&) {
  touched_.reset();
  if (touches.empty()) return;
  // Only the first touch counts. The item is remembered even when selection is off, but then it
  // isn't highlighted and userSelect() returns early.
  touched_ = indexPathForItemAtPoint(touches[0]->locationInView(this));
  if (touched_ && allowsSelection_)
    if (auto* cell = cellForItemAtIndexPath(*touched_)) cell->setHighlighted(true);
}

void CollectionView::touchesEnded(const std::vector<Touch*>& touches, const Event&) {
  if (!touched_ || touches.empty()) return;
  IndexPath p = *touched_;
  // Cleared before userSelect(), so the delegate code it runs finds no touch in progress.
  touched_.reset();
  if (auto* cell = cellForItemAtIndexPath(p)) cell->setHighlighted(false);
  // The finger must lift over the item it went down on; sliding to another one selects neither.
  auto at = indexPathForItemAtPoint(touches[0]->locationInView(this));
  if (at && *at == p) userSelect(p);
}

void CollectionView::touchesCancelled(const std::vector<Touch*>&, const Event&) {
  if (touched_)
    if (auto* cell = cellForItemAtIndexPath(*touched_)) cell->setHighlighted(false);
  touched_.reset();
}

std::string CollectionView::dumpDetails() const {
  std::string out = ScrollView::dumpDetails() + " items=";
  // Sections with 3, 0 and 5 items print as items=3,0,5.
  for (size_t s = 0; s < counts_.size(); ++s) {
    if (s) out += ",";
    out += std::to_string(counts_[s]);
  }
  return out;
}

}  // namespace ui
