/*
 * Exercises the table view and the collection view through the calls an application makes and the
 * taps, drags, swipes and flings a person makes. Each fixture puts one view in the window and lays
 * it out, so cells are on screen before a test body starts. A data source and delegate in one
 * object answers the view and writes down what it is told or asked. The tests compare those
 * records, and the view's own geometry, with positions worked out by hand. Where a test changes
 * the data, it does so before telling the view, and the checks then show whether the view asked
 * again for a few rows or for everything.
 */
#include "platform/ui/CollectionView.h"
#include "platform/ui/Nib.h"
#include "platform/ui/TableView.h"
#include "support/UiWorld.h"

#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

// A table of sections of "s-r" rows that records what its delegate is told.
struct Rows : ui::TableViewDataSource, ui::TableViewDelegate {
  // One entry for each section, its value the number of rows. The row query indexes it unchecked,
  // so a test that changes it must leave an entry for each section the table may still ask about.
  std::vector<int64_t> counts{20};
  std::vector<std::string> events;
  // In order of display, so back() is the row that came into sight last. SetUp's layout already
  // fills it; a test interested in later rows clears it first.
  std::vector<ui::IndexPath> displayed;
  std::set<ui::IndexPath> editable;
  // Counts cells constructed, not cells handed out. It stands still when the reuse queue supplies
  // the cell, which is how a test sees reuse.
  int made = 0;
  double height = 50;
  std::map<ui::IndexPath, double> heights;  // rows of another height than `height`
  std::vector<ui::IndexPath> measured;      // rows whose height was asked for

  int64_t numberOfSectionsInTableView(ui::TableView&) override { return static_cast<int64_t>(counts.size()); }
  int64_t tableViewNumberOfRowsInSection(ui::TableView&, int64_t s) override { return counts[static_cast<size_t>(s)]; }
  ui::TableViewCellRef tableViewCellForRowAtIndexPath(ui::TableView& t, const ui::IndexPath& p) override {
    auto cell = t.dequeueReusableCellWithIdentifier("cell");
    if (!cell) {
      cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, "cell");
      ++made;
    }
    // Set on dequeued cells as well as new ones, since a reused cell may still carry the text of
    // the row it showed before. The driver finds rows by this text.
    cell->textLabelForTesting().setText(std::to_string(p.section) + "-" + std::to_string(p.row));
    return cell;
  }
  bool tableViewCanEditRowAtIndexPath(ui::TableView&, const ui::IndexPath& p) override { return editable.count(p) > 0; }
  void tableViewCommitEditingStyle(ui::TableView& t, ui::TableViewCellEditingStyle, const ui::IndexPath& p) override {
    events.push_back("delete " + ui::toString(p));
    // The count drops before the table is told, so that numberOfRowsInSection and the data agree
    // if the table asks during the deletion.
    counts[static_cast<size_t>(p.section)] -= 1;
    t.deleteRowsForTesting({p}, ui::TableViewRowAnimation::Automatic);
  }
  double tableViewHeightForRowAtIndexPath(ui::TableView&, const ui::IndexPath& p) override {
    // Noted before the lookup and without removing duplicates, so a row measured twice appears
    // twice and fails a comparison of the whole list.
    measured.push_back(p);
    auto it = heights.find(p);
    return it == heights.end() ? height : it->second;
  }
  double tableViewHeightForHeaderInSection(ui::TableView&, int64_t) override { return 20; }
  void tableViewWillDisplayCell(ui::TableView&, ui::TableViewCell&, const ui::IndexPath& p) override {
    displayed.push_back(p);
  }
  void tableViewDidSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath& p) override {
    events.push_back("select " + ui::toString(p));
  }
  void tableViewDidDeselectRowAtIndexPath(ui::TableView&, const ui::IndexPath& p) override {
    events.push_back("deselect " + ui::toString(p));
  }
  std::string tableViewTitleForDeleteConfirmationButton(ui::TableView&, const ui::IndexPath&) override {
    // The swipe test finds and taps the confirmation button by this very text.
    return "删除";
  }
};

class TableViewTest : public UiWorld {
 protected:
  void SetUp() override {
    // The base goes first because the window it provides is used at the end of this method.
    UiWorld::SetUp();
    table = std::make_shared<ui::TableView>(ui::Rect(0, 0, 375, 400));
    table->setDataSource(&rows);
    table->setTableDelegate(&rows);
    window->addSubview(table);
    // Without this pass the first tap of a test could come before there were cells to find; the
    // test bodies do not lay out the window themselves.
    window->layoutIfNeeded();
  }
  Rows rows;
  std::shared_ptr<ui::TableView> table;
};

TEST_F(TableViewTest, TappedRowReachesTheDelegateAndSelectionMoves) {
  ASSERT_TRUE(driver.tap("0-3"));
  EXPECT_EQ(rows.events, std::vector<std::string>{"select [0, 3]"});
  EXPECT_TRUE(table->cellForRowAtIndexPath({0, 3})->isSelected());
  ASSERT_TRUE(driver.tap("0-5"));
  // The old row is deselected before the new one is selected, and the delegate hears of both in
  // that order.
  EXPECT_EQ(rows.events, (std::vector<std::string>{"select [0, 3]", "deselect [0, 3]", "select [0, 5]"}));
  EXPECT_EQ(table->indexPathForSelectedRowForTesting(), (ui::IndexPath{0, 5}));
  table->deselectRow({0, 5}, true);
  EXPECT_FALSE(table->indexPathForSelectedRowForTesting());
  EXPECT_FALSE(table->cellForRowAtIndexPath({0, 5})->isSelected());
}

TEST_F(TableViewTest, OnlyRowsInSightHaveCellsAndCellsAreReused) {
  // Header 20, rows of 50: rows 0…7 meet the 400-pt height.
  EXPECT_EQ(table->indexPathsForVisibleRows().size(), 8u);
  EXPECT_EQ(rows.made, 8);
  // One header of 20 and twenty rows of 50 make 1020, rows without cells included.
  EXPECT_EQ(table->contentSize().height, 20 + 20 * 50);
  driver.drag(table.get(), 0, -300);
  auto visible = table->indexPathsForVisibleRows();
  ASSERT_FALSE(visible.empty());
  // The drag moves the bounds to 300…700. Row 5 spans 270…320 and row 13 spans 670…720, so both
  // are partly in sight, while row 4 ends at 270 and row 14 starts at 720.
  EXPECT_EQ(visible.front(), (ui::IndexPath{0, 5}));
  EXPECT_EQ(visible.back(), (ui::IndexPath{0, 13}));
  EXPECT_LE(rows.made, 10);  // cells that left the top came back for the new rows
  EXPECT_EQ(rows.displayed.back(), (ui::IndexPath{0, 13}));
  EXPECT_TRUE(driver.isShowing("0-13"));
  EXPECT_FALSE(driver.isShowing("0-2"));
  // Taps land on the row under the finger in the scrolled content.
  ASSERT_TRUE(driver.tap("0-13"));
  EXPECT_EQ(rows.events, std::vector<std::string>{"select [0, 13]"});
  auto* cell = table->cellForRowAtIndexPath({0, 13});
  // A null view means window coordinates. The row's top is at 670 in the content, and less the
  // offset of 300 that gives 370 in the window.
  EXPECT_EQ(cell->convertPointToView({0, 0}, nullptr), (ui::Point{0, 20 + 13 * 50 - 300}));
}

TEST_F(TableViewTest, RowQueriesAcrossSections) {
  rows.counts = {2, 3};
  // The table holds the layout of the old counts until it is told to read them again.
  table->reloadData();
  EXPECT_EQ(table->numberOfSections(), 2);
  // Section 0 takes 0…120 (header 20, two rows of 50) and the next header 120…140, so row {1, 0}
  // spans 140…190. The point at 145 is thus in the row and the one at 130 in the header.
  EXPECT_EQ(table->rectForRow({1, 0}), ui::Rect(0, 20 + 100 + 20, 375, 50));
  EXPECT_EQ(table->indexPathForRowAtPoint({10, 145}), (ui::IndexPath{1, 0}));
  EXPECT_FALSE(table->indexPathForRowAtPoint({10, 130}));  // the second section's header
  table->scrollToRow({1, 2}, ui::TableViewScrollPosition::Bottom, false);
  // The content is 290 high (two headers and five rows) in a 400-pt view, so even a request for
  // the bottom leaves the offset at 0.
  EXPECT_EQ(table->contentOffset().y, 0);  // everything fits: nothing to scroll
}

TEST_F(TableViewTest, ReloadRowsAsksOnlyForThoseRows) {
  // Row 1 is selected so that reloading its neighbour can show that the selection of an untouched
  // row survives.
  table->selectRow({0, 1}, false, ui::TableViewScrollPosition::None);
  EXPECT_TRUE(rows.events.empty());  // programmatic selection is silent
  rows.displayed.clear();
  table->reloadRows({{0, 2}}, ui::TableViewRowAnimation::None);
  EXPECT_EQ(rows.displayed, (std::vector<ui::IndexPath>{{0, 2}}));
  EXPECT_TRUE(table->cellForRowAtIndexPath({0, 1})->isSelected());
}

// A row that changed in place is measured again alone, however long the table; the rows below it
// move by the change. A data source whose counts moved without the table being told is read again
// as a whole.
TEST_F(TableViewTest, ReloadRowsMeasuresOnlyThoseRowsAndMovesTheRowsBelow) {
  rows.heights[{0, 2}] = 80;
  // Rows were measured when the table was first laid out; clearing leaves only what the reload
  // asks for.
  rows.measured.clear();
  table->reloadRows({{0, 2}}, ui::TableViewRowAnimation::None);
  EXPECT_EQ(rows.measured, (std::vector<ui::IndexPath>{{0, 2}}));
  EXPECT_EQ(table->rectForRow({0, 2}), ui::Rect(0, 20 + 2 * 50, 375, 80));
  // Row 2 keeps its top at 120 and grows to 80, which pushes row 3 from 170 to 200.
  EXPECT_EQ(table->rectForRow({0, 3}), ui::Rect(0, 20 + 2 * 50 + 80, 375, 50));
  EXPECT_EQ(table->contentSize().height, 20 + 19 * 50 + 80);
  // The tap goes through hit testing, so it shows that the cell of row 3 moved along with its
  // rectangle.
  ASSERT_TRUE(driver.tap("0-3"));
  EXPECT_EQ(rows.events, std::vector<std::string>{"select [0, 3]"});

  rows.counts = {25};
  rows.measured.clear();
  table->reloadRows({{0, 2}}, ui::TableViewRowAnimation::None);
  // The call names one row, but the section now has 25 where the table knew 20, so each of the 25
  // is measured, and measured once.
  EXPECT_EQ(rows.measured.size(), 25u);
  EXPECT_EQ(table->numberOfRowsInSection(0), 25);
  EXPECT_EQ(table->contentSize().height, 20 + 24 * 50 + 80);
}

// The rows in sight are those whose rectangles meet the bounds, at any offset, with rows of no
// height among them and with a row of a negative height (which puts the rows out of order).
TEST_F(TableViewTest, RowsInSightAtEveryOffset) {
  rows.counts = {60};
  // Empty rows stand first, last, side by side (7 and 8) and alone in the middle, so that several
  // rows share one top edge.
  for (int64_t r : {0, 7, 8, 30, 59}) rows.heights[{0, r}] = 0;
  rows.heights[{0, 12}] = 130;
  for (const bool negative : {false, true}) {
    // Stays in the map for the whole second round. Row 40 starts at 1900 and, with −20, row 41
    // starts at 1880, so tops no longer rise with the row number and a search that relies on their
    // order would go wrong.
    if (negative) rows.heights[{0, 40}] = -20;
    table->reloadData();
    // Some offsets fall exactly on row edges: row 9 ends at 370 and row 10 at 420. With 2480 the
    // view reaches 2880, past the end of the 2850-pt content of the first round.
    for (const double offset : {0.0, 30.0, 370.0, 400.0, 420.0, 1234.5, 1440.0, 2480.0}) {
      SCOPED_TRACE((negative ? "a negative height, offset " : "offset ") + std::to_string(offset));
      table->setContentOffset({0, offset}, false);
      // Read back from the table instead of computed from the offset, so the expectation follows
      // whatever offset the table really took.
      const ui::Rect bounds = table->bounds();
      std::vector<ui::IndexPath> expected;
      for (int64_t r = 0; r < 60; ++r) {
        const ui::Rect rect = table->rectForRow({0, r});
        // A negative height counts as none, so such a row is judged by its top edge alone.
        const double h = std::max(rect.height(), 0.0);
        // The top edge is inclusive and the bottom one exclusive: at offset 370 row 9, which ends
        // at 370, still counts, but a row starting at the lower edge of the bounds does not.
        if (rect.y() < bounds.maxY() && rect.y() + h >= bounds.minY() && !(h <= 0 && rect.y() == bounds.maxY()))
          expected.push_back({0, r});
      }
      EXPECT_EQ(table->indexPathsForVisibleRows(), expected);
    }
  }
}

TEST_F(TableViewTest, MultipleSelectionWhileEditing) {
  table->setAllowsMultipleSelectionDuringEditing(true);
  table->setEditing(true, true);
  driver.tap("0-1");
  driver.tap("0-2");
  driver.tap("0-1");
  // Unlike single selection, choosing row 2 leaves row 1 selected, and a second tap on row 1 takes
  // it out again. No row is in `editable` here, so selecting while editing does not depend on it.
  EXPECT_EQ(rows.events, (std::vector<std::string>{"select [0, 1]", "select [0, 2]", "deselect [0, 1]"}));
  EXPECT_EQ(table->indexPathsForSelectedRowsForTesting(), (std::vector<ui::IndexPath>{{0, 2}}));
  table->setEditing(false, false);
  // Leaving editing drops the selection that was made during it.
  EXPECT_TRUE(table->indexPathsForSelectedRowsForTesting().empty());
}

TEST_F(TableViewTest, EditableRowsShowSelectionCirclesWhileSeveralRowsCanBeSelected) {
  // Row 12 starts at 620, below the 400-pt view, and is kept for the scrolling step further down.
  rows.editable = {{0, 1}, {0, 2}, {0, 12}};
  // Editing without multiple selection (the delete style): no circle.
  table->setEditing(true, false);
  EXPECT_EQ(table->cellForRowAtIndexPath({0, 1})->selectionControlForTesting(), nullptr);
  // Editing ends before the setting changes, so the next setEditing call enters the mode anew with
  // multiple selection allowed.
  table->setEditing(false, false);

  table->setAllowsMultipleSelectionDuringEditing(true);
  table->setEditing(true, false);
  auto* cell = table->cellForRowAtIndexPath({0, 1});
  ASSERT_NE(cell->selectionControlForTesting(), nullptr);
  EXPECT_FALSE(cell->selectionControlForTesting()->isSelected());
  EXPECT_EQ(table->cellForRowAtIndexPath({0, 0})->selectionControlForTesting(), nullptr);  // not editable
  // The content moves right and narrows; the circle stands in the room it leaves.
  EXPECT_EQ(cell->contentView().frame(),
            ui::Rect(ui::TableViewCell::kEditingIndent, 0, 375 - ui::TableViewCell::kEditingIndent, 50));
  EXPECT_LE(cell->selectionControlForTesting()->frame().maxX(), ui::TableViewCell::kEditingIndent);
  // The label's frame is in the content view's coordinates, so its right edge is 15 short of the
  // narrowed width, not of the table's.
  EXPECT_EQ(cell->textLabelForTesting().frame().maxX(), 375 - ui::TableViewCell::kEditingIndent - 15);

  // A tap on the circle selects the row and fills the circle; a second tap empties it.
  ui::View* circle = cell->selectionControlForTesting();
  // The circle's place in the window is worked out once and serves both taps; the state is read
  // through the cell each time.
  const ui::Rect drawn = circle->convertRectToView(circle->bounds(), nullptr);
  ASSERT_TRUE(driver.tapAt({drawn.midX(), drawn.midY()}));
  EXPECT_EQ(rows.events, std::vector<std::string>{"select [0, 1]"});
  EXPECT_TRUE(cell->selectionControlForTesting()->isSelected());
  ASSERT_TRUE(driver.tapAt({drawn.midX(), drawn.midY()}));
  EXPECT_FALSE(cell->selectionControlForTesting()->isSelected());

  // A row that comes into sight while editing has its circle too.
  driver.drag(table.get(), 0, -300);
  // After the drag the bounds are 300…700 and row 12 spans 620…670. Row 1 ended at 120 and is out
  // of sight, so `cell` is not used from here on.
  ASSERT_NE(table->cellForRowAtIndexPath({0, 12}), nullptr);
  EXPECT_NE(table->cellForRowAtIndexPath({0, 12})->selectionControlForTesting(), nullptr);

  table->setEditing(false, false);
  EXPECT_EQ(table->cellForRowAtIndexPath({0, 12})->selectionControlForTesting(), nullptr);
  // With the circle gone the content view must go back to the full width, or the cell would keep
  // the indent after editing.
  EXPECT_EQ(table->cellForRowAtIndexPath({0, 12})->contentView().frame(), ui::Rect(0, 0, 375, 50));
}

TEST_F(TableViewTest, SwipeToDeleteOnlyOnEditableRows) {
  rows.editable = {{0, 2}};
  driver.swipe(driver.find("0-1"), ui::SwipeLeft);
  // Row 1 is not in `editable`, so the same gesture that opens row 2 does nothing here.
  EXPECT_FALSE(table->rowShowingDeleteConfirmationForTesting());
  driver.swipe(driver.find("0-2"), ui::SwipeLeft);
  ASSERT_EQ(table->rowShowingDeleteConfirmationForTesting(), (ui::IndexPath{0, 2}));
  EXPECT_TRUE(rows.events.empty());  // a swipe is no selection
  ASSERT_TRUE(driver.tap("删除"));
  // The button's tap runs tableViewCommitEditingStyle, which records the event, lowers the count
  // from 20 to 19 and deletes the row. No select event joins it.
  EXPECT_EQ(rows.events, std::vector<std::string>{"delete [0, 2]"});
  EXPECT_EQ(table->numberOfRowsInSection(0), 19);
  EXPECT_FALSE(driver.isShowing("删除"));
}

TEST_F(TableViewTest, TappingElsewhereHidesTheDeleteButtonWithoutSelecting) {
  rows.editable = {{0, 2}};
  driver.swipe(driver.find("0-2"), ui::SwipeLeft);
  driver.tap("0-4");
  EXPECT_FALSE(table->rowShowingDeleteConfirmationForTesting());
  // The tap on row 4 is spent on closing the confirmation: no selection is reported, and nothing
  // is deleted.
  EXPECT_TRUE(rows.events.empty());
}

TEST_F(TableViewTest, CellsFromInterfaceFilesAndAMissingCell) {
  ui::Nib::registerBuilder("NibCell", [](ui::Responder*) {
    // Built without an identifier. The check on reuseIdentifier below shows that the table gives
    // the cell the one it was registered under.
    auto cell = std::make_shared<ui::TableViewCell>();
    cell->textLabelForTesting().setText("from nib");
    return ui::Nib::Objects{cell};
  });
  table->registerNib("NibCell", "nib");
  auto cell = table->dequeueReusableCell("nib", {0, 0});
  ASSERT_TRUE(cell);
  EXPECT_EQ(cell->reuseIdentifier(), "nib");
  EXPECT_EQ(cell->textLabelForTesting().text(), "from nib");
  // The lookup by identifier alone answers null for a name nobody registered, which is why the
  // data sources here build a cell themselves when it does.
  EXPECT_FALSE(table->dequeueReusableCellWithIdentifier("unknown"));

  // Leaves the number of sections to the interface's default; two rows in all are expected, so
  // that default has to be one section.
  struct Broken : ui::TableViewDataSource {
    int64_t tableViewNumberOfRowsInSection(ui::TableView&, int64_t) override { return 2; }
    ui::TableViewCellRef tableViewCellForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override {
      return nullptr;
    }
  } broken;
  table->setDataSource(&broken);
  table->reloadData();
  // A null cell does not leave a hole: the table still has a cell for each of the two rows.
  EXPECT_EQ(table->visibleCells().size(), 2u);
}

TEST_F(TableViewTest, SectionHeaderViewsAndTableHeaderTakeTheirPlaces) {
  // Only the view of the header is added; its height of 20 still comes from Rows.
  struct WithHeaders : Rows {
    std::shared_ptr<ui::View> tableViewViewForHeaderInSection(ui::TableView&, int64_t s) override {
      auto label = std::make_shared<ui::Label>();
      label->setText("section " + std::to_string(s));
      return label;
    }
  } headed;
  headed.counts = {2, 2};
  table->setDataSource(&headed);
  table->setTableDelegate(&headed);
  table->setTableHeaderView(std::make_shared<ui::View>(ui::Rect(0, 0, 375, 100)));
  table->reloadData();
  // The table header takes 0…100, the first section header 100…120 and its two rows 120…220, so
  // the second section header starts at 220.
  EXPECT_EQ(table->headerViewForSectionForTesting(1)->frame(), ui::Rect(0, 100 + 20 + 100, 375, 20));
  EXPECT_EQ(table->rectForRow({0, 0}).y(), 120);
  EXPECT_EQ(table->contentSize().height, 100 + 2 * (20 + 100));
  EXPECT_TRUE(driver.isShowing("section 1"));
}

// Rows inserted into a loaded table: only theirs are measured, the rest move down with their cells,
// selection and the row a delete confirmation shows on, and the table ends as a full reload would
// have left it. A data source whose counts disagree with the insertion is read again as a whole.
TEST_F(TableViewTest, InsertedRowsAreMeasuredAloneAndTheOthersMove) {
  struct Named : ui::TableViewDataSource, ui::TableViewDelegate {
    std::vector<std::vector<std::string>> names{{"a", "b", "c"}, {"x", "y"}};
    // Names, not index paths, since an insertion shifts the paths and a path alone would not tell
    // which row was measured.
    std::vector<std::string> measured;
    int64_t numberOfSectionsInTableView(ui::TableView&) override { return static_cast<int64_t>(names.size()); }
    int64_t tableViewNumberOfRowsInSection(ui::TableView&, int64_t s) override {
      return static_cast<int64_t>(names[static_cast<size_t>(s)].size());
    }
    const std::string& at(const ui::IndexPath& p) const {
      return names[static_cast<size_t>(p.section)][static_cast<size_t>(p.row)];
    }
    ui::TableViewCellRef tableViewCellForRowAtIndexPath(ui::TableView& t, const ui::IndexPath& p) override {
      auto cell = t.dequeueReusableCellWithIdentifier("cell");
      if (!cell) cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, "cell");
      cell->textLabelForTesting().setText(at(p));
      return cell;
    }
    // Rows of different heights, so that a row placed by another's height shows.
    double tableViewHeightForRowAtIndexPath(ui::TableView&, const ui::IndexPath& p) override {
      measured.push_back(at(p));
      // Grows with the name: "b" is 40 high, "mid" 60, "new1" 70 and "new22" 80.
      return 30 + 10 * static_cast<double>(at(p).size());
    }
    double tableViewHeightForHeaderInSection(ui::TableView&, int64_t) override { return 20; }
    bool tableViewCanEditRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override { return true; }
  } named;
  table->setDataSource(&named);
  table->setTableDelegate(&named);
  table->reloadData();
  table->selectRow({1, 1}, false, ui::TableViewScrollPosition::None);  // "y"
  driver.swipe(driver.find("b"), ui::SwipeLeft);
  ASSERT_EQ(table->rowShowingDeleteConfirmationForTesting(), (ui::IndexPath{0, 1}));

  named.measured.clear();
  // The data changes before the table is told, and the paths passed to insertRows are places in
  // the finished lists. Section 0 ends as new1, new22, a, mid, b, c, so the new rows are 0, 1 and
  // 3 and "b" has moved from 1 to 4.
  named.names[0].insert(named.names[0].begin(), {"new1", "new22"});
  named.names[0].insert(named.names[0].begin() + 3, "mid");  // between "a" and "b"
  named.names[1].push_back("zz");
  table->insertRows({{0, 0}, {0, 1}, {0, 3}, {1, 2}}, ui::TableViewRowAnimation::None);
  EXPECT_EQ(named.measured, (std::vector<std::string>{"new1", "new22", "mid", "zz"}));
  // "y" keeps its path: the new rows of section 0 do not count in section 1, and "zz" comes after
  // it.
  EXPECT_EQ(table->indexPathsForSelectedRowsForTesting(), (std::vector<ui::IndexPath>{{1, 1}}));
  EXPECT_EQ(table->rowShowingDeleteConfirmationForTesting(), (ui::IndexPath{0, 4}));  // still "b"
  EXPECT_EQ(table->cellForRowAtIndexPath({0, 4})->textLabelForTesting().text(), "b");
  EXPECT_EQ(table->cellForRowAtIndexPath({0, 0})->textLabelForTesting().text(), "new1");

  // The geometry after the insertion is kept, then taken again after a full reload. Comparing
  // every rectangle would catch a row that was placed with a neighbour's height.
  std::vector<ui::Rect> inserted;
  for (int64_t s = 0; s < table->numberOfSections(); ++s)
    for (int64_t r = 0; r < table->numberOfRowsInSection(s); ++r) inserted.push_back(table->rectForRow({s, r}));
  const double height = table->contentSize().height;
  table->reloadData();
  std::vector<ui::Rect> reloaded;
  for (int64_t s = 0; s < table->numberOfSections(); ++s)
    for (int64_t r = 0; r < table->numberOfRowsInSection(s); ++r) reloaded.push_back(table->rectForRow({s, r}));
  EXPECT_EQ(inserted, reloaded);
  EXPECT_EQ(height, table->contentSize().height);
  // The first header and the heights of new1, new22, a, mid, b and c add up to 350, where section
  // 1 begins.
  EXPECT_EQ(table->rectForHeaderInSectionForTesting(1).y(), 20 + 70 + 80 + 40 + 60 + 40 + 40);

  // Counts that do not agree with the insertion (a row added without saying so): all measured again.
  named.names[1].push_back("unsaid");
  // Section 1 now has five rows where the table knew three and is told of one more, so four and
  // five disagree. The path {1, 4} is the place of "said".
  named.names[1].push_back("said");
  named.measured.clear();
  table->insertRows({{1, 4}}, ui::TableViewRowAnimation::None);
  // Six rows in section 0 and five in section 1: the section whose counts agreed is measured again
  // too.
  EXPECT_EQ(named.measured.size(), 6u + 5u);
  EXPECT_EQ(table->numberOfRowsInSection(1), 5);
}

// Collections

struct Items : ui::CollectionViewDataSource, ui::CollectionViewDelegate {
  int64_t count = 10;
  std::vector<ui::IndexPath> selected;
  int64_t collectionViewNumberOfItemsInSection(ui::CollectionView&, int64_t) override { return count; }
  ui::CollectionViewCellRef collectionViewCellForItemAtIndexPath(ui::CollectionView& c,
                                                                 const ui::IndexPath& p) override {
    // Used without a null check, so a cell for "item" must be registered before the first layout;
    // SetUp does that.
    auto cell = c.dequeueReusableCell("item", p);
    // Cells have no text, so the tag identifies them: item 4 is found as 104. Setting it each time
    // also corrects a reused cell.
    cell->setTag(100 + p.item());
    return cell;
  }
  void collectionViewDidSelectItemAtIndexPath(ui::CollectionView&, const ui::IndexPath& p) override {
    selected.push_back(p);
  }
};

class CollectionViewTest : public UiWorld {
 protected:
  void SetUp() override {
    UiWorld::SetUp();
    // The test keeps its own pointer to the layout it gives the collection, so it can change the
    // settings later and reload.
    layout = std::make_shared<ui::CollectionViewFlowLayout>();
    layout->itemSize = {100, 100};
    layout->minimumInteritemSpacing = 10;
    layout->minimumLineSpacing = 20;
    layout->sectionInset = {10, 10, 10, 10};
    // Only the height counts for a vertical layout; the header test finds the width stretched to
    // the collection's 340.
    layout->headerReferenceSize = {0, 30};
    collection = std::make_shared<ui::CollectionView>(ui::Rect(0, 0, 340, 300), layout);
    collection->registerCellFactory("item", [] { return std::make_shared<ui::CollectionViewCell>(); });
    collection->setDataSource(&items);
    collection->setCollectionDelegate(&items);
    window->addSubview(collection);
    window->layoutIfNeeded();
  }
  Items items;
  std::shared_ptr<ui::CollectionViewFlowLayout> layout;
  std::shared_ptr<ui::CollectionView> collection;
};

TEST_F(CollectionViewTest, FlowLayoutFillsLinesAndSpreadsFullOnes) {
  // 320 pt inside the insets: three items a line, spread to 10-pt gaps (100 + 10 + 100 + 10 + 100).
  EXPECT_EQ(layout->frameForItem({0, 0}), ui::Rect(10, 40, 100, 100));
  // Lines start at 40 (header 30, inset 10) and follow every 120 (item 100, line spacing 20),
  // which puts item 3 at 160 and item 9, alone on the fourth line, at 400.
  EXPECT_EQ(layout->frameForItem({0, 2}), ui::Rect(230, 40, 100, 100));
  EXPECT_EQ(layout->frameForItem({0, 3}), ui::Rect(10, 160, 100, 100));
  EXPECT_EQ(layout->frameForItem({0, 9}), ui::Rect(10, 400, 100, 100));
  EXPECT_EQ(collection->contentSize(), (ui::Size{340, 30 + 10 + 4 * 100 + 3 * 20 + 10}));
  auto visible = collection->indexPathsForVisibleItems();
  // Nine items fill three lines, and the third is in sight by 20 of its 100 points. The fourth, at
  // 400, is below the 300-pt view.
  EXPECT_EQ(visible.size(), 9u);  // the third line starts at 280
}

TEST_F(CollectionViewTest, TapSelectsAndScrollToItem) {
  ASSERT_TRUE(driver.tap(driver.findTag(104)));
  EXPECT_EQ(items.selected, (std::vector<ui::IndexPath>{{0, 4}}));
  collection->scrollToItem({0, 9}, ui::CollectionScrollTop, false);
  // Item 9 starts at 400, but the 510-pt content in a 300-pt view cannot scroll further than 210,
  // so the item is shown without reaching the top.
  EXPECT_EQ(collection->contentOffset().y, 210);  // the largest offset
  EXPECT_TRUE(collection->cellForItemAtIndexPath({0, 9}));
  // Item 0 ends at 140, above the new bounds, so it no longer has a cell.
  EXPECT_FALSE(collection->cellForItemAtIndexPath({0, 0}));
}

TEST_F(CollectionViewTest, SectionHeadersComeFromTheDataSource) {
  struct Headed : Items {
    std::shared_ptr<ui::ReusableView> collectionViewViewForSupplementaryElement(ui::CollectionView& c,
                                                                                const std::string& kind,
                                                                                const ui::IndexPath& p) override {
      auto view = c.dequeueReusableSupplementaryView(kind, "header", p);
      // Tagged by section from 900 up, apart from the item tags that start at 100, so viewWithTag
      // cannot take a cell for a header.
      if (view) view->setTag(900 + p.section);
      return view;
    }
  } headed;
  collection->registerSupplementaryFactoryForTesting(ui::kCollectionElementKindSectionHeader, "header",
                                                     [] { return std::make_shared<ui::ReusableView>(); });
  collection->setDataSource(&headed);
  collection->reloadData();
  ASSERT_TRUE(collection->viewWithTag(900));
  // The header lies at the very top, outside the section inset, which applies only to the items
  // below it.
  EXPECT_EQ(collection->viewWithTag(900)->frame(), ui::Rect(0, 0, 340, 30));
}

TEST_F(CollectionViewTest, HorizontalPagingStrip) {
  layout->scrollDirection = ui::ScrollDirection::Horizontal;
  layout->itemSize = {340, 300};
  // In a horizontal layout the lines are columns. Any spacing, inset or header would make the
  // strip's steps differ from the 340-pt page, and paging would stop between items.
  layout->minimumLineSpacing = 0;
  layout->sectionInset = {};
  layout->headerReferenceSize = {};
  collection->setPagingEnabled(true);
  items.count = 4;
  // SetUp has already laid the collection out with the vertical settings, so the changes need a
  // reload.
  collection->reloadData();
  EXPECT_EQ(collection->contentSize(), (ui::Size{4 * 340, 300}));
  driver.fling(collection.get(), -100, 0);
  EXPECT_EQ(collection->contentOffset().x, 340);
  // At offset 340 item 0 ends on the left edge and item 2 starts at 680, on the right one. Items
  // that merely touch the bounds are not in sight, so one remains.
  EXPECT_EQ(collection->indexPathsForVisibleItems(), (std::vector<ui::IndexPath>{{0, 1}}));
}

}  // namespace
