#pragma once

#include "platform/ui/TableView.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class CategoryModel;
class ContentModel;
class SpecialVideoCellDelegate;

// How the public-service pages (the mini page and the collection) lay out a category's items: the
// banner picked from the category's options, one or two items a row, three kinds of row with fixed
// heights, and the list's whole-number height. The table is laid out at its full height inside the
// page's outer scroll view, so every height is known before the rows exist.
class PubServiceListLayout {
 public:
  using Items = std::vector<std::shared_ptr<ContentModel>>;

  enum class RowKind { TwoUp, PictureSet, Plain };

  static constexpr double kPlainRowHeight = 89;
  static constexpr double kBannerRatio = 3.75;
  static constexpr double kTwoUpHeaderHeight = 14;
  static constexpr double kTwoUpListPadding = 18;
  static constexpr const char* kBannerPlaceholder = "news_bj_4";
  static constexpr const char* kListStyleType = "list_style";

  // Two items a row: the first "list_style" option decides, by the integer value of its `value`
  // (leading blanks skipped, digits read up to the first other character) being 1.
  static bool isTwoUp(const CategoryModel* category);
  // The picture of the banner: the first option's `icon`, whatever that option's kind; none when
  // the category has no options.
  static std::optional<std::string> bannerUrl(const CategoryModel* category);
  static double bannerHeight(double screenWidth) { return screenWidth / kBannerRatio; }

  static int64_t rowCount(size_t items, bool twoUp);
  static RowKind rowKind(const Items& items, bool twoUp, int64_t row);
  static const char* reuseIdentifier(RowKind kind);
  static double twoUpRowHeight(double screenWidth) { return (screenWidth - 38) * 0.5 * 0.75 + 60 + 10; }
  static double pictureSetRowHeight(double screenWidth) { return (screenWidth - 30) / 3 * 0.75 + 10 + 30 + 10; }
  static double rowHeight(const Items& items, bool twoUp, int64_t row, double screenWidth);
  // The table's height, in whole points: two-up rows plus 18, truncated; one-up, the plain rows'
  // 89 each, the running total truncated after each picture-set row.
  static int64_t listHeight(const Items& items, bool twoUp, double screenWidth);
  // The mini page's one section header: a 14-pt white strip over a two-up list, nothing otherwise.
  static double headerHeight(bool twoUp) { return twoUp ? kTwoUpHeaderHeight : 0; }
  static std::shared_ptr<ui::View> headerView(bool twoUp, double screenWidth);

  // The three row kinds registered with a page's table under their reuse identifiers.
  static void registerRows(ui::TableView& table);
  // A filled row; a two-up row reports its halves to the delegate.
  static ui::TableViewCellRef cellForRow(ui::TableView& table, const Items& items, bool twoUp, int64_t row,
                                         const std::shared_ptr<SpecialVideoCellDelegate>& delegate);
  // The item a one-up row stands for; none for a two-up row (its halves report instead) and for a
  // row that is not there.
  static std::shared_ptr<ContentModel> selectedItem(const Items& items, bool twoUp, int64_t row);
};
