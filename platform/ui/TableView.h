#pragma once

#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ReusableView.h"
#include "platform/ui/ScrollView.h"

#include <map>
#include <optional>
#include <set>
#include <vector>

namespace ui {

class TableView;

enum class TableViewStyle { Plain, Grouped };
enum class TableViewCellStyle { Default, Value1, Value2, Subtitle };
enum class TableViewCellSelectionStyle { None, Blue, Gray, Default };
enum class TableViewCellAccessoryType { None, DisclosureIndicator, DetailDisclosureButton, Checkmark };
enum class TableViewCellSeparatorStyle { None, SingleLine, SingleLineEtched };
enum TableViewCellEditingStyle : unsigned { EditingStyleNone = 0, EditingStyleDelete = 1, EditingStyleInsert = 2 };
enum class TableViewScrollPosition { None, Top, Middle, Bottom };
enum class TableViewRowAnimation { Fade, Right, Left, Top, Bottom, None, Middle, Automatic };

// The empty circle a row shows at its left while its table selects several rows in editing mode;
// filled blue with a white tick while the row is selected. It takes no touches: a tap on it
// selects the row as a tap anywhere on the row does.
class TableViewCellSelectionControl : public View {
 public:
  static constexpr double kSide = 22;
  TableViewCellSelectionControl();
  bool isSelected() const { return selected_; }
  void setSelected(bool selected);
  std::string className() const override { return "TableViewCellSelectionControl"; }

 private:
  bool selected_ = false;
  std::shared_ptr<View> shortStroke_, longStroke_;
};

// A row of a table: a content view for the row's own subviews, the optional standard labels and
// image, selection and highlight (overridable), an accessory and the editing look.
class TableViewCell : public ReusableView {
 public:
  TableViewCell();
  explicit TableViewCell(TableViewCellStyle style, std::string reuseIdentifier = {});

  TableViewCellStyle style() const { return style_; }
  View& contentView();
  // Made on first use, inside the content view.
  Label& textLabelForTesting();
  ImageView& imageView();

  bool isSelected() const { return selected_; }
  void setSelected(bool selected) { setSelected(selected, false); }
  virtual void setSelected(bool selected, bool animated);
  bool isHighlighted() const { return highlighted_; }
  void setHighlighted(bool highlighted) { setHighlighted(highlighted, false); }
  virtual void setHighlighted(bool highlighted, bool animated);
  TableViewCellSelectionStyle selectionStyle() const { return selectionStyle_; }
  void setSelectionStyle(TableViewCellSelectionStyle s) { selectionStyle_ = s; }
  const std::shared_ptr<View>& selectedBackgroundView() const { return selectedBackground_; }
  void setSelectedBackgroundView(std::shared_ptr<View> view) { selectedBackground_ = std::move(view); }
  void setAccessoryType(TableViewCellAccessoryType a) { accessory_ = a; }

  bool isEditing() const { return editing_; }
  virtual void setEditing(bool editing, bool animated);
  // The selection circle, while the table selects several rows in editing mode. The content view
  // then moves right by kEditingIndent (and narrows by as much) to make room for it.
  TableViewCellSelectionControl* selectionControlForTesting() const { return selectionControl_.get(); }
  static constexpr double kEditingIndent = 38;

  void layoutSubviews() override;
  std::string dumpDetails() const override;

 private:
  friend class TableView;
  void showDeleteConfirmation(const std::string& title, std::function<void()> action);
  void hideDeleteConfirmation();
  void setShowsSelectionControl(bool shows);

  TableViewCellStyle style_ = TableViewCellStyle::Default;
  std::shared_ptr<View> contentView_, selectedBackground_, background_, accessoryView_;
  std::shared_ptr<Label> textLabel_, detailLabel_;
  std::shared_ptr<ImageView> imageView_;
  std::shared_ptr<Button> deleteButton_;
  std::shared_ptr<TableViewCellSelectionControl> selectionControl_;
  TableViewCellSelectionStyle selectionStyle_ = TableViewCellSelectionStyle::Default;
  TableViewCellAccessoryType accessory_ = TableViewCellAccessoryType::None;
  bool selected_ = false, highlighted_ = false, editing_ = false;
};

using TableViewCellRef = std::shared_ptr<TableViewCell>;

class TableViewDataSource {
 public:
  virtual ~TableViewDataSource() = default;
  virtual int64_t numberOfSectionsInTableView(TableView&) { return 1; }
  virtual int64_t tableViewNumberOfRowsInSection(TableView&, int64_t section) = 0;
  virtual TableViewCellRef tableViewCellForRowAtIndexPath(TableView&, const IndexPath& indexPath) = 0;
  // Rows are editable (swipe-to-delete, editing controls) only when the data source says so.
  virtual bool tableViewCanEditRowAtIndexPath(TableView&, const IndexPath&) { return false; }
  virtual void tableViewCommitEditingStyle(TableView&, TableViewCellEditingStyle, const IndexPath&) {}
};

// The table's delegate; heights default to the table's own values.
class TableViewDelegate : public ScrollViewDelegate {
 public:
  virtual double tableViewHeightForRowAtIndexPath(TableView& table, const IndexPath&);
  virtual double tableViewHeightForHeaderInSection(TableView& table, int64_t section);
  virtual double tableViewHeightForFooterInSection(TableView& table, int64_t section);
  virtual std::shared_ptr<View> tableViewViewForHeaderInSection(TableView&, int64_t) { return nullptr; }
  virtual std::shared_ptr<View> tableViewViewForFooterInSection(TableView&, int64_t) { return nullptr; }
  virtual void tableViewWillDisplayCell(TableView&, TableViewCell&, const IndexPath&) {}
  virtual void tableViewDidSelectRowAtIndexPath(TableView&, const IndexPath&) {}
  virtual void tableViewDidDeselectRowAtIndexPath(TableView&, const IndexPath&) {}
  virtual TableViewCellEditingStyle tableViewEditingStyleForRowAtIndexPath(TableView&, const IndexPath&) {
    return EditingStyleDelete;
  }
  virtual std::string tableViewTitleForDeleteConfirmationButton(TableView&, const IndexPath&) { return "Delete"; }
  virtual bool tableViewShouldIndentWhileEditing(TableView&, const IndexPath&) { return true; }
};

// A vertical list of sections of rows. It asks its data source for counts and cells and its
// delegate for heights and header/footer views, keeps cells only for the rows in sight (the others
// wait under their reuse identifiers), and turns taps into selections and left swipes into the
// delete confirmation of editable rows. White, as a phone's table is, until given a colour.
//
// Data source and delegate are not owned (held weakly when made by std::make_shared).
class TableView : public ScrollView {
 public:
  explicit TableView(TableViewStyle style = TableViewStyle::Plain);
  TableView(const Rect& frame, TableViewStyle style = TableViewStyle::Plain);

  TableViewStyle style() const { return style_; }
  TableViewDataSource* dataSource() const { return dataSource_.get(); }
  void setDataSource(TableViewDataSource* dataSource) { dataSource_.set(dataSource); }
  TableViewDelegate* tableDelegate() const { return tableDelegate_.get(); }
  // Also the scroll view's delegate.
  void setTableDelegate(TableViewDelegate* delegate);

  double rowHeight() const { return rowHeight_; }
  void setRowHeight(double h) { rowHeight_ = h; }
  double sectionHeaderHeight() const { return headerHeight_; }
  double sectionFooterHeight() const { return footerHeight_; }
  const std::shared_ptr<View>& tableHeaderViewForTesting() const { return tableHeader_; }
  void setTableHeaderView(std::shared_ptr<View> view);
  TableViewCellSeparatorStyle separatorStyleForTesting() const { return separatorStyle_; }
  void setSeparatorStyle(TableViewCellSeparatorStyle s) { separatorStyle_ = s; }
  void setSeparatorColor(std::optional<Color> c) { separatorColor_ = std::move(c); }

  // Cells by reuse identifier.
  void registerCellFactory(const std::string& id, std::function<TableViewCellRef()> factory);
  void registerNib(const std::string& nibName, const std::string& id) { pool_.registerNib(nibName, id); }
  // A waiting cell of that identifier, else a new registered one, else null.
  TableViewCellRef dequeueReusableCellWithIdentifier(const std::string& id);
  TableViewCellRef dequeueReusableCell(const std::string& id, const IndexPath&) {
    return dequeueReusableCellWithIdentifier(id);
  }

  void reloadData();
  // These rows have changed in place: their heights are asked for again and those in sight are
  // fetched again; the other rows keep their heights.
  void reloadRows(const std::vector<IndexPath>& rows, TableViewRowAnimation animation);
  // The data source has gained these rows (paths after the change): only their heights are asked
  // for; the other rows keep theirs and move. The rows in sight are fetched again, as a reload would.
  // A data source whose counts do not agree with the change is read again as a whole.
  void insertRows(const std::vector<IndexPath>& rows, TableViewRowAnimation animation);
  void deleteRowsForTesting(const std::vector<IndexPath>&, TableViewRowAnimation) { reloadData(); }

  int64_t numberOfSections() const { return static_cast<int64_t>(sections_.size()); }
  int64_t numberOfRowsInSection(int64_t section) const;
  Rect rectForRow(const IndexPath& path) const;
  Rect rectForHeaderInSectionForTesting(int64_t section) const;
  Rect rectForFooterInSectionForTesting(int64_t section) const;
  std::optional<IndexPath> indexPathForRowAtPoint(Point point) const;
  std::optional<IndexPath> indexPathForCell(const TableViewCell* cell) const;
  std::vector<IndexPath> indexPathsForVisibleRows() const;
  std::vector<TableViewCellRef> visibleCells() const;
  // The cell of a row in sight; null for others.
  TableViewCell* cellForRowAtIndexPath(const IndexPath& path) const;
  View* headerViewForSectionForTesting(int64_t section) const;
  void scrollToRow(const IndexPath& path, TableViewScrollPosition position, bool animated);

  // Selection.
  bool allowsSelection() const { return allowsSelection_; }
  void setAllowsSelection(bool v) { allowsSelection_ = v; }
  void setAllowsMultipleSelectionDuringEditing(bool v) { allowsMultipleEditing_ = v; }
  std::optional<IndexPath> indexPathForSelectedRowForTesting() const;
  std::vector<IndexPath> indexPathsForSelectedRowsForTesting() const { return {selected_.begin(), selected_.end()}; }
  // Programmatic selection: no delegate messages, as on the platform.
  void selectRow(const IndexPath& path, bool animated, TableViewScrollPosition position);
  void deselectRow(const IndexPath& path, bool animated);

  // Editing.
  bool isEditing() const { return editing_; }
  void setEditing(bool editing) { setEditing(editing, false); }
  virtual void setEditing(bool editing, bool animated);
  // The row whose delete confirmation is shown.
  std::optional<IndexPath> rowShowingDeleteConfirmationForTesting() const { return confirming_; }

  void touchesBegan(const std::vector<Touch*>& touches, const Event& event) override;
  void touchesEnded(const std::vector<Touch*>& touches, const Event& event) override;
  void touchesCancelled(const std::vector<Touch*>& touches, const Event& event) override;
  void setFrame(const Rect& frame) override;
  void layoutSubviews() override;
  std::string dumpDetails() const override;

 protected:
  void didChangeContentOffset() override;

 private:
  struct Section {
    double headerY = 0, headerHeight = 0, footerY = 0, footerHeight = 0;
    std::vector<double> rowY, rowHeight;
    // No row height is negative (nor NaN): rows then lie in order, and the rows in sight are found
    // by bisection rather than by a walk over every row.
    bool ordered = true;
    std::shared_ptr<View> header, footer;
  };
  void computeLayout();
  // Places sections and rows from the heights already known, and sizes the content.
  void placeRows();
  // A row of a section whose height changed, and its height before (nothing for a row put in).
  struct ChangedRow {
    size_t row;
    double oldHeight;
  };
  // Moves the rows after changed rows (each section's in order of rows) by the change, with the
  // sections below, and places what is around the rows. The rows keep their places otherwise, so a
  // change near the top of a long table costs an addition per row below it rather than a new sum of
  // every height (the chat's older pages put in above 10,000 rows). Not for a section with a
  // negative height: its rows are not in order, which placeRows() notes.
  void placeChangedRows(const std::vector<std::vector<ChangedRow>>& changed);
  // Places the table's and the sections' headers and footers where the rows put them, and sizes the
  // content.
  void placeAroundRows();
  void layoutVisibleCells(const std::set<IndexPath>& refetch = {});
  TableViewCellRef fetchCell(const IndexPath& path);
  void userSelect(const IndexPath& path);
  void handleSwipe(GestureRecognizer& swipe);
  bool isValid(const IndexPath& path) const;
  // Whether the row shows the selection circle: in editing mode, an editable row of a table that
  // selects several rows (or whose delegate gives the row delete and insert together).
  bool showsSelectionControl(const IndexPath& path);
  void applyEditingLook(TableViewCell& cell, const IndexPath& path);

  TableViewStyle style_;
  DelegateRef<TableViewDataSource> dataSource_;
  DelegateRef<TableViewDelegate> tableDelegate_;
  std::vector<Section> sections_;
  std::shared_ptr<View> tableHeader_, tableFooter_;
  std::map<IndexPath, TableViewCellRef> visible_;
  ReusePool pool_;
  std::set<IndexPath> selected_;
  std::optional<IndexPath> touched_, confirming_;
  double rowHeight_ = 44, headerHeight_, footerHeight_;
  std::optional<Color> separatorColor_;
  TableViewCellSeparatorStyle separatorStyle_ = TableViewCellSeparatorStyle::SingleLine;
  bool allowsSelection_ = true, allowsSelectionDuringEditing_ = false, allowsMultipleEditing_ = false;
  bool editing_ = false, loaded_ = false, laying_ = false;
};

using TableViewRef = std::shared_ptr<TableView>;

}  // namespace ui
