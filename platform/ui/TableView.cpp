/*
 * Shows a long list of rows while holding cells just for the rows in sight. computeLayout asks the
 * data source and delegate for counts, heights and section views and keeps them as numbers in
 * sections_; layoutVisibleCells then compares those numbers with the current bounds, recycling
 * cells that left and fetching those that came. Inserting or reloading rows edits the stored
 * numbers and ends in the same layoutVisibleCells. State kept by index path (visible_, selected_,
 * touched_, confirming_) has to follow when rows are renumbered. Nothing is measured until the
 * first reloadData sets loaded_, which layoutSubviews brings about if no caller did. Touches and
 * swipes find their row from the stored positions, not from the cells.
 */
#include "platform/ui/TableView.h"

#include "platform/foundation/Logger.h"

#include <algorithm>

namespace ui {

// Selection control

TableViewCellSelectionControl::TableViewCellSelectionControl() {
  setFrame(Rect(0, 0, kSide, kSide));
  // The circle takes no touches itself, so a tap on it counts as a tap on the row.
  setUserInteractionEnabled(false);
  layer().cornerRadius = kSide / 2;
  layer().borderWidth = 1;
  // Starting unselected also means that no tick is made here, where the control has no owner yet
  // and could not take subviews.
  setSelected(false);
}

// Selected is a filled blue circle with a white tick; unselected is a grey ring with a clear
// middle. The tick's strokes are kept once made and from then on just hidden or shown.
void TableViewCellSelectionControl::setSelected(bool selected) {
  selected_ = selected;
  const Color blue = Color::rgb255(0, 122, 255);
  setBackgroundColor(selected ? blue : Color::clear());
  layer().borderColor = selected ? blue : Color::rgb255(199, 199, 204);
  if (selected && !shortStroke_) {
    // The tick, made on first use (a subview needs its superview owned): a short stroke down to
    // the right and a long one up to the right.
    auto stroke = [this](double x, double y, double length, double degrees) {
      // The frame is centred on (x, y), the point the stroke turns about. The short stroke ends
      // near (10.6, 14.6): 8.5 + 3·cos 45° and 12.5 + 3·sin 45°. The long one starts there too:
      // 13.5 - 5·cos 55° and 10.5 + 5·sin 55°. Changing one stroke's place, length or angle opens
      // the corner of the tick.
      auto v = std::make_shared<View>(Rect(x - length / 2, y - 1, length, 2));
      v->setBackgroundColor(Color::white());
      v->layer().cornerRadius = 1;
      v->setTransform(AffineTransform::rotation(degrees * 3.14159265358979323846 / 180));
      addSubview(v);
      return v;
    };
    shortStroke_ = stroke(8.5, 12.5, 6, 45);
    longStroke_ = stroke(13.5, 10.5, 10, -55);
  }
  // The strokes are made as a pair, so testing one covers both; a control that was never selected
  // has nothing to hide.
  if (shortStroke_) {
    shortStroke_->setHidden(!selected);
    longStroke_->setHidden(!selected);
  }
}

// Cell

TableViewCell::TableViewCell() : contentView_(std::make_shared<View>()) { setFrame(Rect(0, 0, 320, 44)); }

// The identifier decides what happens when the row scrolls out: a cell with one goes to the
// table's pool for reuse, a cell without one is just removed.
TableViewCell::TableViewCell(TableViewCellStyle style, std::string reuseIdentifier) : TableViewCell() {
  style_ = style;
  setReuseIdentifier(std::move(reuseIdentifier));
}

// The content view is made with the cell but attached on first use, because the constructor runs
// before the cell has an owner. Call this only on a cell already held by a shared pointer. It goes
// just above the background view if there is one, else at the very back.
View& TableViewCell::contentView() {
  if (!contentView_->superview()) {
    contentView_->setFrame(bounds());
    contentView_->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
    insertSubview(contentView_, background_ ? 1 : 0);
  }
  return *contentView_;
}

Label& TableViewCell::textLabelForTesting() {
  if (!textLabel_) {
    textLabel_ = std::make_shared<Label>();
    contentView().addSubview(textLabel_);
    setNeedsLayout();
  }
  return *textLabel_;
}

// Made on first use. It takes up room in the row only once it has an image; until then
// layoutSubviews starts the text at the left margin.
ImageView& TableViewCell::imageView() {
  if (!imageView_) {
    imageView_ = std::make_shared<ImageView>();
    contentView().addSubview(imageView_);
    setNeedsLayout();
  }
  return *imageView_;
}

// The state is remembered even without a selection control, so that one added later starts out
// right.
void TableViewCell::setSelected(bool selected, bool) {
  selected_ = selected;
  if (selectionControl_) selectionControl_->setSelected(selected);
}

void TableViewCell::setShowsSelectionControl(bool shows) {
  // The table calls this for the visible cells on each layout pass, so an unchanged answer must
  // cost nothing and must not force another layout.
  if (shows == (selectionControl_ != nullptr)) return;
  if (shows) {
    selectionControl_ = std::make_shared<TableViewCellSelectionControl>();
    selectionControl_->setSelected(selected_);
    addSubview(selectionControl_);
  } else {
    selectionControl_->removeFromSuperview();
    selectionControl_.reset();
  }
  // The content moves at once, so a row laid out in this step shows it where it will stay.
  setNeedsLayout();
  layoutIfNeeded();
}
void TableViewCell::setHighlighted(bool highlighted, bool) { highlighted_ = highlighted; }

// Going into editing takes away a delete button left by a swipe; leaving it touches no button.
void TableViewCell::setEditing(bool editing, bool) {
  editing_ = editing;
  if (editing) hideDeleteConfirmation();
}

// Works inwards from both edges: the accessory sets the right limit, the selection control the
// left indent, and the content view gets what lies between. For a 320 wide cell with a standard
// accessory and no control, right is 287; a 30 wide image then puts the text at x = 60 with a
// width of 287 - 60 - 15 = 212. Widths are held at zero or more, so a very narrow cell gets no
// negative frames.
void TableViewCell::layoutSubviews() {
  double w = frame().width(), h = frame().height();
  double right = w;
  if (accessoryView_) {
    Size s = accessoryView_->frame().size;
    accessoryView_->setFrame(Rect(w - 15 - s.width, (h - s.height) / 2, s.width, s.height));
    right = w - 15 - s.width;
  } else if (accessory_ != TableViewCellAccessoryType::None) {
    right = w - 33;
  }
  const double indent = selectionControl_ ? kEditingIndent : 0;
  // A content view nobody asked for is not attached and needs no frame.
  if (contentView_->superview()) contentView_->setFrame(Rect(indent, 0, std::max(0.0, right - indent), h));
  if (selectionControl_) {
    const double side = TableViewCellSelectionControl::kSide;
    selectionControl_->setFrame(Rect(12, (h - side) / 2, side, side));
  }
  // The standard labels and image lie in the content view, in its coordinates.
  right -= indent;
  double x = 15;
  if (imageView_ && imageView_->image()) {
    Size s = imageView_->image()->size();
    imageView_->setFrame(Rect(15, (h - s.height) / 2, s.width, s.height));
    x = 15 + s.width + 15;
  }
  if (textLabel_) {
    // The text gives up the lower half of the row only when a subtitle is there to fill it.
    double lh = detailLabel_ && style_ == TableViewCellStyle::Subtitle ? h / 2 : h;
    textLabel_->setFrame(Rect(x, 0, std::max(0.0, right - x - 15), lh));
  }
  if (detailLabel_) {
    // In the other styles the detail text gets the right half of the content: with right at 320 it
    // starts at 160 and is 145 wide.
    if (style_ == TableViewCellStyle::Subtitle)
      detailLabel_->setFrame(Rect(x, h / 2, std::max(0.0, right - x - 15), h / 2));
    else
      detailLabel_->setFrame(Rect(right / 2, 0, std::max(0.0, right / 2 - 15), h));
  }
  // Placed in the cell's own coordinates at its right edge, so it covers the accessory and does
  // not move with the editing indent.
  if (deleteButton_) deleteButton_->setFrame(Rect(w - 74, 0, 74, h));
}

void TableViewCell::showDeleteConfirmation(const std::string& title, std::function<void()> action) {
  // Drops an earlier button first, so a cell has at most one and the newest action is the one that
  // runs.
  hideDeleteConfirmation();
  deleteButton_ = std::make_shared<Button>();
  deleteButton_->setTitle(title, ControlStateNormal);
  deleteButton_->setBackgroundColor(Color::rgb255(255, 59, 48));
  deleteButton_->setFrame(Rect(frame().width() - 74, 0, 74, frame().height()));
  deleteButton_->addTarget(
      this, [action = std::move(action)](Control*, const Event*) { action(); }, ControlEventTouchUpInside);
  addSubview(deleteButton_);
}

// Does nothing without a button, which lets the table call it on any cell it recycles or puts
// back.
void TableViewCell::hideDeleteConfirmation() {
  if (!deleteButton_) return;
  deleteButton_->removeFromSuperview();
  deleteButton_.reset();
}

std::string TableViewCell::dumpDetails() const {
  std::string out;
  if (!reuseIdentifier().empty()) out += " reuse=" + reuseIdentifier();
  if (selected_) out += " selected";
  if (highlighted_) out += " highlighted";
  if (editing_) out += " editing";
  return out;
}

// Delegate defaults

double TableViewDelegate::tableViewHeightForRowAtIndexPath(TableView& table, const IndexPath&) {
  // A delegate that does not override this gets the table's own height, so it can answer for the
  // other questions without having to measure rows.
  return table.rowHeight();
}
double TableViewDelegate::tableViewHeightForHeaderInSection(TableView& table, int64_t) {
  return table.sectionHeaderHeight();
}
double TableViewDelegate::tableViewHeightForFooterInSection(TableView& table, int64_t) {
  return table.sectionFooterHeight();
}

// Table

TableView::TableView(TableViewStyle style)
    : style_(style),
      headerHeight_(style == TableViewStyle::Grouped ? 10 : 0),
      footerHeight_(style == TableViewStyle::Grouped ? 10 : 0) {
  // A phone's table is white until told otherwise, so the space below its last row is too.
  setBackgroundColor(Color::white());
  setAlwaysBounceVertical(true);
  auto swipe = std::make_shared<SwipeGestureRecognizer>();
  // A swipe to the left asks for the row's delete button; handleSwipe decides whether the row may
  // have one.
  swipe->setDirection(SwipeLeft);
  swipe->addTarget(this, [this](GestureRecognizer& g) { handleSwipe(g); });
  addGestureRecognizer(swipe);
}

TableView::TableView(const Rect& frame, TableViewStyle style) : TableView(style) { setFrame(frame); }

void TableView::setTableDelegate(TableViewDelegate* delegate) {
  tableDelegate_.set(delegate);
  // The same object also serves as the scroll view's delegate, so it hears about scrolling as well
  // as rows. Setting one without the other would split the two roles.
  setDelegate(delegate);
}

void TableView::setTableHeaderView(std::shared_ptr<View> view) {
  if (tableHeader_) tableHeader_->removeFromSuperview();
  tableHeader_ = std::move(view);
  if (tableHeader_) addSubview(tableHeader_);
  // The header's height shifts all the rows below it. A table not yet loaded needs nothing here,
  // as its first load reads the header anyway.
  if (loaded_) reloadData();
}

void TableView::registerCellFactory(const std::string& id, std::function<TableViewCellRef()> factory) {
  // The pool deals in ReusableView, so the factory is wrapped here and the dequeue casts the
  // result back to a cell.
  pool_.registerFactory(id, [factory = std::move(factory)]() -> std::shared_ptr<ReusableView> { return factory(); });
}

// With a registered factory the pool can make a cell when it has none to hand out. Otherwise it
// can only give back a used one, so callers must be ready for null; an object that is not a table
// cell also comes back as null.
TableViewCellRef TableView::dequeueReusableCellWithIdentifier(const std::string& id) {
  if (pool_.isRegistered(id)) return std::dynamic_pointer_cast<TableViewCell>(pool_.takeOrMake(id));
  return std::dynamic_pointer_cast<TableViewCell>(pool_.take(id));
}

// Counts come from the last layout, not from the data source, so they are zero before the first
// load. An unknown section has no rows, which is what lets isValid turn down a bad section.
int64_t TableView::numberOfRowsInSection(int64_t section) const {
  if (section < 0 || section >= numberOfSections()) return 0;
  return static_cast<int64_t>(sections_[static_cast<size_t>(section)].rowY.size());
}

// The range check to make before indexing sections_ with a path, since the code that does so does
// not check again.
bool TableView::isValid(const IndexPath& p) const { return p.row >= 0 && p.row < numberOfRowsInSection(p.section); }

// Measures the whole table afresh. The old section views are taken out first, because clearing
// sections_ drops the table's hold on them while they would still be its subviews.
void TableView::computeLayout() {
  for (auto& s : sections_) {
    if (s.header) s.header->removeFromSuperview();
    if (s.footer) s.footer->removeFromSuperview();
  }
  sections_.clear();
  auto* ds = dataSource();
  auto* d = tableDelegate();
  // Without a data source the count is zero, so the loop below, which uses ds unchecked, is not
  // entered. Negative counts are taken as zero.
  int64_t count = ds ? std::max<int64_t>(0, ds->numberOfSectionsInTableView(*this)) : 0;
  for (int64_t s = 0; s < count; ++s) {
    Section sec;
    sec.headerHeight = d ? d->tableViewHeightForHeaderInSection(*this, s) : headerHeight_;
    // A section view is asked for only when its height leaves room to show it.
    if (d && sec.headerHeight > 0) sec.header = d->tableViewViewForHeaderInSection(*this, s);
    int64_t rows = std::max<int64_t>(0, ds->tableViewNumberOfRowsInSection(*this, s));
    sec.rowHeight.reserve(static_cast<size_t>(rows));
    for (int64_t r = 0; r < rows; ++r)
      sec.rowHeight.push_back(d ? d->tableViewHeightForRowAtIndexPath(*this, {s, r}) : rowHeight_);
    sec.footerHeight = d ? d->tableViewHeightForFooterInSection(*this, s) : footerHeight_;
    if (d && sec.footerHeight > 0) sec.footer = d->tableViewViewForFooterInSection(*this, s);
    sections_.push_back(std::move(sec));
  }
  placeRows();
  // Selections of rows that no longer exist are dropped.
  for (auto it = selected_.begin(); it != selected_.end();) it = isValid(*it) ? std::next(it) : selected_.erase(it);
  if (confirming_ && !isValid(*confirming_)) confirming_.reset();
}

// Runs one y from top to bottom through the stored heights. With no table header, a section with a
// header of 10, two rows of 44 and a footer of 10 gets headerY 0, rowY 10 and 54, and footerY 98;
// the next section starts at 108.
void TableView::placeRows() {
  double y = tableHeader_ ? tableHeader_->frame().height() : 0;
  for (auto& sec : sections_) {
    sec.headerY = y;
    y += sec.headerHeight;
    sec.rowY.resize(sec.rowHeight.size());
    sec.ordered = true;
    for (size_t r = 0; r < sec.rowHeight.size(); ++r) {
      sec.rowY[r] = y;
      // One negative height clears the flag for the section: its row positions may then go
      // backwards, and layoutVisibleCells cannot search them by halving.
      sec.ordered = sec.ordered && sec.rowHeight[r] >= 0;
      y += sec.rowHeight[r];
    }
    sec.footerY = y;
    y += sec.footerHeight;
  }
  placeAroundRows();
}

// Moves the existing positions instead of summing up all heights again. On entry rowHeight must
// hold the new heights and rowY the old places, and each section's list must be in ascending row
// order with the old heights. It leaves `ordered` alone, so callers use it only when the sections
// they changed were ordered and the new heights are not negative. Rows of 44 at 0, 44 and 88: if
// row 1 grows to 60, row 2 moves to 104, and the footer and the sections below move by 16.
void TableView::placeChangedRows(const std::vector<std::vector<ChangedRow>>& changed) {
  double carry = 0;  // what the sections above moved by
  for (size_t s = 0; s < sections_.size(); ++s) {
    auto& sec = sections_[s];
    sec.headerY += carry;
    double delta = carry;
    size_t from = 0;  // the first row of the next run moved by `delta`
    for (const auto& [row, oldHeight] : changed[s]) {
      for (size_t r = from; r < row; ++r) sec.rowY[r] += delta;
      // The changed row itself moves by the changes above it only; its own growth counts from the
      // next row on.
      sec.rowY[row] += delta;
      delta += sec.rowHeight[row] - oldHeight;
      from = row + 1;
    }
    for (size_t r = from; r < sec.rowY.size(); ++r) sec.rowY[r] += delta;
    sec.footerY += delta;
    carry = delta;
  }
  placeAroundRows();
}

void TableView::placeAroundRows() {
  const double w = frame().width();
  // This value matters only for a table without sections, where the table footer follows the table
  // header directly; otherwise the last section replaces it.
  double y = tableHeader_ ? tableHeader_->frame().height() : 0;
  if (tableHeader_) tableHeader_->setFrame(Rect(0, 0, w, tableHeader_->frame().height()));
  for (auto& sec : sections_) {
    if (sec.header) {
      sec.header->setFrame(Rect(0, sec.headerY, w, sec.headerHeight));
      // Views fresh from the delegate are not in the table yet; those already in it just get their
      // new frame.
      if (sec.header->superview() != this) addSubview(sec.header);
    }
    if (sec.footer) {
      sec.footer->setFrame(Rect(0, sec.footerY, w, sec.footerHeight));
      if (sec.footer->superview() != this) addSubview(sec.footer);
    }
    y = sec.footerY + sec.footerHeight;
  }
  if (tableFooter_) {
    tableFooter_->setFrame(Rect(0, y, w, tableFooter_->frame().height()));
    y += tableFooter_->frame().height();
  }
  setContentSize({w, y});
}

// Does not return null, so layoutVisibleCells can use the result unchecked even when the data
// source is missing or has no answer.
TableViewCellRef TableView::fetchCell(const IndexPath& path) {
  auto* ds = dataSource();
  TableViewCellRef cell = ds ? ds->tableViewCellForRowAtIndexPath(*this, path) : nullptr;
  if (!cell) {
    foundation::log::error("table: no cell for row " + toString(path) + "; an empty one stands in");
    cell = std::make_shared<TableViewCell>();
  }
  return cell;
}

// Brings visible_ in line with the rows that meet the bounds. Cells of rows in `refetch` are given
// up and asked for again even if still in sight; the other cells that stay are kept and just
// placed anew.
void TableView::layoutVisibleCells(const std::set<IndexPath>& refetch) {
  // The data source runs inside this pass, and if it scrolls or resizes the table it can lead back
  // here. A nested pass would change visible_ in the middle of the outer one.
  if (laying_) return;
  laying_ = true;
  // The origin of the bounds is the scroll offset, so they compare directly with row positions.
  Rect visible = bounds();
  double w = frame().width();
  std::set<IndexPath> wanted;
  for (size_t s = 0; s < sections_.size(); ++s) {
    const auto& sec = sections_[s];
    // Rows in order: those before `first` end above the bounds, those from `last` on start below.
    size_t first = 0, last = sec.rowY.size();
    if (sec.ordered) {
      // With rows of 44 and bounds from 100 to 300, the first row starting at 300 or later is row
      // 7 (308), so last is 7. The first row ending at 100 or later is row 2 (132), so first is 2
      // and rows 2 to 6 are tested. The second search is written out because a row's end is the
      // sum of two arrays.
      last = static_cast<size_t>(std::lower_bound(sec.rowY.begin(), sec.rowY.end(), visible.maxY()) - sec.rowY.begin());
      size_t low = 0, high = last;
      while (low < high) {
        const size_t mid = low + (high - low) / 2;
        if (sec.rowY[mid] + sec.rowHeight[mid] < visible.minY())
          low = mid + 1;
        else
          high = mid;
      }
      first = low;
    }
    // In a section that is not ordered all its rows are tested here, which is slower but does not
    // rely on rising positions.
    for (size_t r = first; r < last; ++r) {
      double y = sec.rowY[r], h = sec.rowHeight[r];
      if (y < visible.maxY() && y + std::max(h, 0.0) >= visible.minY() && !(h <= 0 && y == visible.maxY()))
        wanted.insert({static_cast<int64_t>(s), static_cast<int64_t>(r)});
    }
  }
  // Old cells go back before new ones are fetched, so a cell that just left can serve a row that
  // comes into sight in this same pass.
  for (auto it = visible_.begin(); it != visible_.end();) {
    if (!wanted.count(it->first) || refetch.count(it->first)) {
      auto cell = it->second;
      // Cleared before the cell is pooled, so that its next row does not begin with a delete
      // button or a highlight.
      cell->hideDeleteConfirmation();
      cell->setHighlighted(false, false);
      if (cell->reuseIdentifier().empty())
        cell->removeFromSuperview();
      else
        pool_.give(cell);
      it = visible_.erase(it);
    } else {
      ++it;
    }
  }
  std::vector<IndexPath> fresh;
  for (const auto& path : wanted) {
    TableViewCellRef cell;
    if (auto it = visible_.find(path); it != visible_.end()) {
      cell = it->second;
    } else {
      cell = fetchCell(path);
      visible_[path] = cell;
      fresh.push_back(path);
    }
    const auto& sec = sections_[static_cast<size_t>(path.section)];
    cell->setFrame(Rect(0, sec.rowY[static_cast<size_t>(path.row)], w, sec.rowHeight[static_cast<size_t>(path.row)]));
    // Put in at the very back, so cells lie beneath the section views and the scroll view's other
    // subviews.
    if (cell->superview() != this) insertSubview(cell, 0);
    // Selection and editing belong to the table, not the cell: a reused cell may bring another
    // row's state, and a row selected while out of sight shows it here first.
    bool selected = selected_.count(path) > 0;
    if (cell->isSelected() != selected) cell->setSelected(selected, false);
    if (cell->isEditing() != editing_) cell->setEditing(editing_, false);
    applyEditingLook(*cell, path);
  }
  laying_ = false;
  // The delegate hears of new cells after laying_ is cleared, when they have their frame and
  // state. It may change the table in this call, so each cell is looked up again and skipped if it
  // is gone.
  if (auto* d = tableDelegate())
    for (const auto& path : fresh)
      if (auto it = visible_.find(path); it != visible_.end()) d->tableViewWillDisplayCell(*this, *it->second, path);
}

void TableView::reloadData() {
  loaded_ = true;
  // The data source and delegate may drop the last outside reference to the table while they are
  // being called; this one keeps it alive until the end of the method.
  auto keep = weak_from_this().lock();
  computeLayout();
  std::set<IndexPath> all;
  for (auto& [path, cell] : visible_) all.insert(path);
  layoutVisibleCells(all);
}

// The paths count rows as they are after the insertion. Putting rows 1 and 3 into a section of a,
// b, c gives a, new, b, new, c. Whenever the data source does not agree with the change, a full
// reload takes its place.
void TableView::insertRows(const std::vector<IndexPath>& rows, TableViewRowAnimation) {
  auto* ds = dataSource();
  if (!loaded_ || !ds || rows.empty() || ds->numberOfSectionsInTableView(*this) != numberOfSections())
    return reloadData();
  auto keep = weak_from_this().lock();
  // The set sorts the paths and drops repeats, so a row named twice counts once in the check
  // below.
  const std::set<IndexPath> added(rows.begin(), rows.end());
  for (const auto& p : added)
    if (p.section < 0 || p.section >= numberOfSections() || p.row < 0) return reloadData();
  // The new rows per section, in order. The counts are checked first, so that a change the data
  // source does not agree with leaves nothing half done.
  std::vector<std::vector<int64_t>> inserted(sections_.size());
  std::vector<int64_t> before(sections_.size());
  for (size_t s = 0; s < sections_.size(); ++s) {
    const auto section = static_cast<int64_t>(s);
    before[s] = static_cast<int64_t>(sections_[s].rowHeight.size());
    const int64_t now = std::max<int64_t>(0, ds->tableViewNumberOfRowsInSection(*this, section));
    const auto first = added.lower_bound({section, 0}), last = added.lower_bound({section + 1, 0});
    // The count must grow by exactly the new rows, and the last new row must lie within it: three
    // rows plus two new ones allow rows up to 4. Together these keep the runs copied below from
    // reaching past the old rows.
    if (now != before[s] + std::distance(first, last) || (first != last && std::prev(last)->row >= now))
      return reloadData();
    for (auto it = first; it != last; ++it) inserted[s].push_back(it->row);
  }
  // The old heights and places are moved in runs between the new rows, so a few rows put into a
  // long table cost little more than into a short one: the rows below move by the new rows' heights
  // (the rows are placed again one by one only where a height is negative).
  auto* d = tableDelegate();
  bool ordered = true;
  std::vector<std::vector<ChangedRow>> changed(sections_.size());
  for (size_t s = 0; s < sections_.size(); ++s) {
    auto& sec = sections_[s];
    ordered = ordered && sec.ordered;
    if (inserted[s].empty()) continue;
    std::vector<double> heights, places;
    heights.reserve(sec.rowHeight.size() + inserted[s].size());
    places.reserve(heights.capacity());
    auto old = sec.rowHeight.begin();
    auto oldPlace = sec.rowY.begin();
    for (const int64_t row : inserted[s]) {
      // The old rows still to be copied before this new one. For new rows 1 and 3 in a, b, c, the
      // first run is 1 - 0 and takes a; then heights holds two entries, so the next run is 3 - 2
      // and takes b; c is added after the loop.
      const auto run = row - static_cast<int64_t>(heights.size());
      heights.insert(heights.end(), old, old + run);
      places.insert(places.end(), oldPlace, oldPlace + run);
      old += run;
      oldPlace += run;
      const double height = d ? d->tableViewHeightForRowAtIndexPath(*this, {static_cast<int64_t>(s), row}) : rowHeight_;
      ordered = ordered && height >= 0;
      // A new row is a row of no height that grew: before anything moves it starts where the old
      // row now after it starts (or the footer), and its height moves every row below.
      places.push_back(oldPlace != sec.rowY.end() ? *oldPlace : sec.footerY);
      heights.push_back(height);
      changed[s].push_back({static_cast<size_t>(row), 0});
    }
    heights.insert(heights.end(), old, sec.rowHeight.end());
    places.insert(places.end(), oldPlace, sec.rowY.end());
    sec.rowHeight = std::move(heights);
    sec.rowY = std::move(places);
  }
  if (ordered)
    placeChangedRows(changed);
  else
    placeRows();
  // Cells, selections and the row under a finger follow their rows: an old row moves down by the
  // new rows that come before it.
  auto follow = [&](const IndexPath& p) -> std::optional<IndexPath> {
    if (p.section < 0 || p.section >= numberOfSections() || p.row < 0 ||
        p.row >= before[static_cast<size_t>(p.section)])
      return std::nullopt;
    int64_t row = p.row;
    // New rows are numbered as after the insertion, so each is compared with the row as shifted so
    // far. With new rows 1 and 3, old row 1 becomes 2 and stops, since 3 is beyond it; old row 2
    // becomes 3, then 4.
    for (const int64_t fresh : inserted[static_cast<size_t>(p.section)]) {
      if (fresh > row) break;
      ++row;
    }
    return IndexPath{p.section, row};
  };
  // A new map is filled because renumbering in place could overwrite the entry of a row not yet
  // moved.
  std::map<IndexPath, TableViewCellRef> visible;
  for (auto& [path, cell] : visible_) {
    if (auto to = follow(path))
      visible[*to] = cell;
    else
      cell->removeFromSuperview();
  }
  visible_ = std::move(visible);
  std::set<IndexPath> selected;
  for (const auto& path : selected_)
    if (auto to = follow(path)) selected.insert(*to);
  selected_ = std::move(selected);
  // A path that pointed at no old row is dropped rather than left to point at some new one.
  if (touched_) touched_ = follow(*touched_);
  if (confirming_) confirming_ = follow(*confirming_);
  // The rows in sight are asked for again: what a cell shows may depend on its row number.
  std::set<IndexPath> all;
  for (auto& [path, cell] : visible_) all.insert(path);
  layoutVisibleCells(all);
}

void TableView::reloadRows(const std::vector<IndexPath>& rows, TableViewRowAnimation) {
  auto* ds = dataSource();
  if (!loaded_ || !ds) return reloadData();
  auto keep = weak_from_this().lock();
  // Only these rows are measured again, so reloading one row of a long table costs the same as of a
  // short one. Counts that moved since the last reload mean the table no longer matches its data
  // source: then every row is measured again.
  bool same = ds->numberOfSectionsInTableView(*this) == numberOfSections();
  for (size_t s = 0; same && s < sections_.size(); ++s)
    same = std::max<int64_t>(0, ds->tableViewNumberOfRowsInSection(*this, static_cast<int64_t>(s))) ==
           static_cast<int64_t>(sections_[s].rowHeight.size());
  for (size_t i = 0; same && i < rows.size(); ++i) same = isValid(rows[i]);
  if (!same) {
    computeLayout();
  } else {
    // The rows below a row whose height changed move by the change; they are placed again one by
    // one only where a height is negative.
    auto* d = tableDelegate();
    // Sorted and free of repeats, as placeChangedRows needs: a row measured twice would be listed
    // the second time with its new height as the old one.
    const std::set<IndexPath> measured(rows.begin(), rows.end());
    std::vector<std::vector<ChangedRow>> changed(sections_.size());
    bool ordered = true;
    for (const auto& p : measured) {
      auto& sec = sections_[static_cast<size_t>(p.section)];
      double& height = sec.rowHeight[static_cast<size_t>(p.row)];
      // The old height must be recorded before the next line overwrites it through the reference.
      changed[static_cast<size_t>(p.section)].push_back({static_cast<size_t>(p.row), height});
      height = d ? d->tableViewHeightForRowAtIndexPath(*this, p) : rowHeight_;
      ordered = ordered && sec.ordered && height >= 0;
    }
    if (ordered)
      placeChangedRows(changed);
    else
      placeRows();
  }
  // Just the named rows get their cells anew, even after a full measure; the other cells still in
  // sight are kept and moved.
  layoutVisibleCells({rows.begin(), rows.end()});
}

void TableView::setFrame(const Rect& frame) {
  // Compared before the base class stores the new frame. A new width can change the heights the
  // delegate gives, so all rows are measured again; a new height only changes which rows are in
  // sight.
  bool widthChanged = frame.width() != this->frame().width();
  ScrollView::setFrame(frame);
  if (loaded_ && widthChanged) computeLayout();
  if (loaded_) layoutVisibleCells();
}

void TableView::layoutSubviews() {
  if (!loaded_)
    reloadData();
  else
    layoutVisibleCells();
}

// Scrolling comes through here step by step, so this path uses the stored positions and does not
// measure rows.
void TableView::didChangeContentOffset() {
  if (loaded_) layoutVisibleCells();
}

// Answers in content coordinates for any row of the last layout, in sight or not; a path outside
// it gives an empty rectangle.
Rect TableView::rectForRow(const IndexPath& p) const {
  if (!isValid(p)) return {};
  const auto& sec = sections_[static_cast<size_t>(p.section)];
  return Rect(0, sec.rowY[static_cast<size_t>(p.row)], frame().width(), sec.rowHeight[static_cast<size_t>(p.row)]);
}

Rect TableView::rectForHeaderInSectionForTesting(int64_t s) const {
  if (s < 0 || s >= numberOfSections()) return {};
  const auto& sec = sections_[static_cast<size_t>(s)];
  return Rect(0, sec.headerY, frame().width(), sec.headerHeight);
}

Rect TableView::rectForFooterInSectionForTesting(int64_t s) const {
  if (s < 0 || s >= numberOfSections()) return {};
  const auto& sec = sections_[static_cast<size_t>(s)];
  return Rect(0, sec.footerY, frame().width(), sec.footerHeight);
}

// A row owns its top edge but not its bottom one: with rows of 44, y = 44 is row 1. Points on
// headers, footers or the space below the rows give nothing, and a row of no height cannot be hit.
std::optional<IndexPath> TableView::indexPathForRowAtPoint(Point p) const {
  if (p.x < 0 || p.x >= frame().width()) return std::nullopt;
  for (size_t s = 0; s < sections_.size(); ++s) {
    const auto& sec = sections_[s];
    for (size_t r = 0; r < sec.rowY.size(); ++r)
      if (p.y >= sec.rowY[r] && p.y < sec.rowY[r] + sec.rowHeight[r])
        return IndexPath{static_cast<int64_t>(s), static_cast<int64_t>(r)};
  }
  return std::nullopt;
}

// Knows only cells now in use for a row; one that has gone back to the pool gives nothing.
std::optional<IndexPath> TableView::indexPathForCell(const TableViewCell* cell) const {
  for (auto& [path, c] : visible_)
    if (c.get() == cell) return path;
  return std::nullopt;
}

// The map is sorted by path, so rows come out from top to bottom.
std::vector<IndexPath> TableView::indexPathsForVisibleRows() const {
  std::vector<IndexPath> out;
  for (auto& [path, cell] : visible_) out.push_back(path);
  return out;
}

std::vector<TableViewCellRef> TableView::visibleCells() const {
  std::vector<TableViewCellRef> out;
  for (auto& [path, cell] : visible_) out.push_back(cell);
  return out;
}

// Null for a row out of sight, which callers must expect. The table owns the cell, and a later
// layout pass may hand it to another row, so do not hold on to the pointer.
TableViewCell* TableView::cellForRowAtIndexPath(const IndexPath& p) const {
  auto it = visible_.find(p);
  return it == visible_.end() ? nullptr : it->second.get();
}

View* TableView::headerViewForSectionForTesting(int64_t s) const {
  if (s < 0 || s >= numberOfSections()) return nullptr;
  return sections_[static_cast<size_t>(s)].header.get();
}

// For a row at 440 of height 44 in a table 480 high, Top gives 440, Middle 462 - 240 = 222 and
// Bottom 484 - 480 = 4. These are then clamped, so rows near either end stop where the content
// does.
void TableView::scrollToRow(const IndexPath& p, TableViewScrollPosition position, bool animated) {
  if (!isValid(p)) return;
  Rect r = rectForRow(p);
  double h = frame().height();
  Point off = contentOffset();
  switch (position) {
    case TableViewScrollPosition::Top: off.y = r.y(); break;
    case TableViewScrollPosition::Middle: off.y = r.midY() - h / 2; break;
    case TableViewScrollPosition::Bottom: off.y = r.maxY() - h; break;
    case TableViewScrollPosition::None: scrollRectToVisible(r, animated); return;
  }
  setContentOffset(clampOffset(off), animated);
}

// When several rows are selected this is the topmost one.
std::optional<IndexPath> TableView::indexPathForSelectedRowForTesting() const {
  if (selected_.empty()) return std::nullopt;
  return *selected_.begin();
}

// Selection by the program: unlike userSelect it does not tell the delegate, and it ignores the
// settings that stop a person from selecting.
void TableView::selectRow(const IndexPath& p, bool animated, TableViewScrollPosition position) {
  if (!isValid(p)) return;
  if (!(editing_ && allowsMultipleEditing_)) {
    // Loops over a copy because deselectRow erases from selected_.
    for (auto& other : std::set<IndexPath>(selected_))
      if (other != p) deselectRow(other, animated);
  }
  selected_.insert(p);
  if (auto* cell = cellForRowAtIndexPath(p)) cell->setSelected(true, animated);
  if (position != TableViewScrollPosition::None) scrollToRow(p, position, animated);
}

// The path must not refer to an element of selected_ itself: it is read again after the erase.
void TableView::deselectRow(const IndexPath& p, bool animated) {
  selected_.erase(p);
  if (auto* cell = cellForRowAtIndexPath(p); cell && cell->isSelected()) cell->setSelected(false, animated);
}

// Rows selected in one mode do not carry over to the other. The delegate is not told of these
// deselections.
void TableView::setEditing(bool editing, bool animated) {
  if (editing == editing_) return;
  editing_ = editing;
  if (confirming_) {
    if (auto* cell = cellForRowAtIndexPath(*confirming_)) cell->hideDeleteConfirmation();
    confirming_.reset();
  }
  for (auto& p : std::set<IndexPath>(selected_)) deselectRow(p, animated);
  for (auto& [path, cell] : visible_) {
    cell->setEditing(editing, animated);
    applyEditingLook(*cell, path);
  }
}

// The circle needs a row the data source lets be edited, and then either multiple selection for
// the whole table or a delegate that answers with the delete and insert styles together for this
// row.
bool TableView::showsSelectionControl(const IndexPath& path) {
  if (!editing_) return false;
  auto* ds = dataSource();
  if (!ds || !ds->tableViewCanEditRowAtIndexPath(*this, path)) return false;
  if (allowsMultipleEditing_) return true;
  auto* d = tableDelegate();
  return d && d->tableViewEditingStyleForRowAtIndexPath(*this, path) == (EditingStyleDelete | EditingStyleInsert);
}

void TableView::applyEditingLook(TableViewCell& cell, const IndexPath& path) {
  cell.setShowsSelectionControl(showsSelectionControl(path));
}

// Selection by a tap, with the delegate told. In multiple editing a tap toggles its own row and
// leaves the others; otherwise the tapped row replaces the rest, and tapping a selected row
// reports it as selected again.
void TableView::userSelect(const IndexPath& p) {
  auto keep = weak_from_this().lock();
  auto* d = tableDelegate();
  if (editing_ && allowsMultipleEditing_) {
    if (selected_.count(p)) {
      deselectRow(p, false);
      if (d) d->tableViewDidDeselectRowAtIndexPath(*this, p);
    } else {
      selected_.insert(p);
      if (auto* cell = cellForRowAtIndexPath(p)) cell->setSelected(true, false);
      if (d) d->tableViewDidSelectRowAtIndexPath(*this, p);
    }
    return;
  }
  if (editing_ ? !allowsSelectionDuringEditing_ : !allowsSelection_) return;
  for (auto& other : std::set<IndexPath>(selected_)) {
    if (other == p) continue;
    deselectRow(other, false);
    // The delegate is read again before each call, because the previous call may have replaced or
    // removed it.
    if ((d = tableDelegate())) d->tableViewDidDeselectRowAtIndexPath(*this, other);
  }
  selected_.insert(p);
  if (auto* cell = cellForRowAtIndexPath(p)) cell->setSelected(true, false);
  if ((d = tableDelegate())) d->tableViewDidSelectRowAtIndexPath(*this, p);
}

void TableView::touchesBegan(const std::vector<Touch*>& touches, const Event&) {
  touched_.reset();
  if (touches.empty()) return;
  Point p = touches[0]->locationInView(this);
  if (confirming_) {
    // Any touch outside the delete button puts the row back.
    if (auto* cell = cellForRowAtIndexPath(*confirming_)) cell->hideDeleteConfirmation();
    confirming_.reset();
    // With touched_ left empty, the end of this touch selects nothing: it only closes the delete
    // button.
    return;
  }
  touched_ = indexPathForRowAtPoint(p);
  if (!touched_) return;
  auto* cell = cellForRowAtIndexPath(*touched_);
  // The same settings that userSelect goes by, so a row that a tap cannot select does not light
  // up.
  bool selectable = editing_ ? (allowsMultipleEditing_ || allowsSelectionDuringEditing_) : allowsSelection_;
  if (cell && selectable && cell->selectionStyle() != TableViewCellSelectionStyle::None)
    cell->setHighlighted(true, false);
}

void TableView::touchesEnded(const std::vector<Touch*>& touches, const Event&) {
  if (!touched_ || touches.empty()) return;
  IndexPath path = *touched_;
  // Cleared before userSelect, whose delegate calls may start other changes to the table; the
  // local copy of the path serves from here on.
  touched_.reset();
  if (auto* cell = cellForRowAtIndexPath(path)) cell->setHighlighted(false, false);
  auto at = indexPathForRowAtPoint(touches[0]->locationInView(this));
  // Counts as a tap only if the finger lifts over the row it came down on.
  if (at && *at == path) userSelect(path);
}

// A cancelled touch undoes the highlight and selects nothing.
void TableView::touchesCancelled(const std::vector<Touch*>&, const Event&) {
  if (touched_)
    if (auto* cell = cellForRowAtIndexPath(*touched_)) cell->setHighlighted(false, false);
  touched_.reset();
}

void TableView::handleSwipe(GestureRecognizer& swipe) {
  if (editing_) return;
  auto path = indexPathForRowAtPoint(swipe.locationInView(this));
  auto* ds = dataSource();
  if (!path || !ds || !ds->tableViewCanEditRowAtIndexPath(*this, *path)) return;
  auto* d = tableDelegate();
  // A delegate must name the delete style for this row; without a delegate the data source's
  // permission is enough.
  if (d && d->tableViewEditingStyleForRowAtIndexPath(*this, *path) != EditingStyleDelete) return;
  auto* cell = cellForRowAtIndexPath(*path);
  if (!cell) return;
  // One row at a time shows the button, as confirming_ can remember just one.
  if (confirming_)
    if (auto* other = cellForRowAtIndexPath(*confirming_)) other->hideDeleteConfirmation();
  confirming_ = path;
  std::string title = d ? d->tableViewTitleForDeleteConfirmationButton(*this, *path) : "Delete";
  // The button's action may outlive the table, so it holds the table weakly and does nothing once
  // it is gone.
  std::weak_ptr<Responder> weak = weak_from_this();
  IndexPath target = *path;
  cell->showDeleteConfirmation(title, [weak, target] {
    auto self = std::static_pointer_cast<TableView>(weak.lock());
    if (!self) return;
    // The button and confirming_ are cleared before the data source acts, since deleting the row
    // will change what the path means. The cell is looked up by its path because it may have
    // changed since the swipe.
    if (auto* c = self->cellForRowAtIndexPath(target)) c->hideDeleteConfirmation();
    self->confirming_.reset();
    if (auto* source = self->dataSource()) source->tableViewCommitEditingStyle(*self, EditingStyleDelete, target);
  });
}

// Lists the row count of each section, so two sections of 3 and 5 rows read "rows=3,5"; before the
// first load nothing follows the sign.
std::string TableView::dumpDetails() const {
  std::string out = ScrollView::dumpDetails();
  out += " rows=";
  for (size_t s = 0; s < sections_.size(); ++s) {
    if (s) out += ",";
    out += std::to_string(sections_[s].rowY.size());
  }
  if (editing_) out += " editing";
  return out;
}

}  // namespace ui
