/*
 * Turns a category's options and items into row kinds, heights, cells and selections, keeping no
 * state between calls. The items and the two-up flag come in with each call, so a page must pass
 * the same pair for counts, heights and cells, or rows and items drift apart. rowKind makes the
 * choice that reuseIdentifier, rowHeight and cellForRow follow. listHeight tests the content type
 * itself, so a change in how kinds are chosen has to be made there too.
 */
#include "view/common/PubServiceListLayout.h"

#include "lib/DataCenter/CategoryModel.h"
#include "lib/DataCenter/ContentModel.h"
#include "view/common/NewsContentListCell.h"
#include "view/common/NewsContentListImagesCell.h"
#include "view/common/SpecialVideoCell.h"

#include "platform/foundation/Text.h"

#include <cmath>

namespace {

// Null for an index outside the list, which is how an odd last two-up row gets no right-hand item.
std::shared_ptr<ContentModel> pubListItemAt(const PubServiceListLayout::Items& items, int64_t index) {
  if (index < 0 || index >= static_cast<int64_t>(items.size())) return nullptr;
  return items[static_cast<size_t>(index)];
}

}  // namespace

bool PubServiceListLayout::isTwoUp(const CategoryModel* category) {
  if (!category || !category->itv_other) return false;
  for (const auto& option : *category->itv_other) {
    // Null options and other types are passed over; the first match returns at once, so later ones
    // have no say.
    if (!option || option->type.value_or("") != kListStyleType) continue;
    return foundation::integerValue(option->value.value_or("")) == 1;
  }
  return false;
}

std::optional<std::string> PubServiceListLayout::bannerUrl(const CategoryModel* category) {
  if (!category || !category->itv_other || category->itv_other->empty()) return std::nullopt;
  const auto& first = category->itv_other->front();
  // A null first option, or one without an icon, gives an empty string; nullopt is kept for having
  // no option to read.
  return first ? first->icon.value_or("") : std::string();
}

int64_t PubServiceListLayout::rowCount(size_t items, bool twoUp) {
  const auto n = static_cast<int64_t>(items);
  // Rounds up so that an odd last item gets a row: 5 items make (5 + 1) / 2 = 3 rows.
  return twoUp ? (n + 1) / 2 : n;
}

PubServiceListLayout::RowKind PubServiceListLayout::rowKind(const Items& items, bool twoUp, int64_t row) {
  if (twoUp) return RowKind::TwoUp;
  auto item = pubListItemAt(items, row);
  // A null item or a row outside the list counts as Plain.
  return item && item->contenttype == 3 ? RowKind::PictureSet : RowKind::Plain;
}

const char* PubServiceListLayout::reuseIdentifier(RowKind kind) {
  switch (kind) {
    case RowKind::TwoUp: return SpecialVideoCell::kReuseIdentifier;
    case RowKind::PictureSet: return NewsContentListImagesCell::kReuseIdentifier;
    case RowKind::Plain: break;
  }
  return NewsContentListCell::kReuseIdentifier;
}

double PubServiceListLayout::rowHeight(const Items& items, bool twoUp, int64_t row, double screenWidth) {
  switch (rowKind(items, twoUp, row)) {
    case RowKind::TwoUp: return twoUpRowHeight(screenWidth);
    case RowKind::PictureSet: return pictureSetRowHeight(screenWidth);
    case RowKind::Plain: break;
  }
  return kPlainRowHeight;
}

int64_t PubServiceListLayout::listHeight(const Items& items, bool twoUp, double screenWidth) {
  // At width 375 a two-up row is 337 * 0.5 * 0.75 + 70 = 196.375, so 5 items give 3 * 196.375 + 18
  // = 607.125, cut to 607.
  if (twoUp)
    return static_cast<int64_t>(std::trunc(
        static_cast<double>(rowCount(items.size(), true)) * twoUpRowHeight(screenWidth) + kTwoUpListPadding));
  int64_t total = 0;
  for (const auto& item : items) {
    // At width 375 a picture-set row is 136.25; four of them run 136, 272, 408, 544, where a
    // single cut at the end would give 545.
    if (item && item->contenttype == 3)
      total = static_cast<int64_t>(std::trunc(static_cast<double>(total) + pictureSetRowHeight(screenWidth)));
    else
      total += static_cast<int64_t>(kPlainRowHeight);
  }
  return total;
}

std::shared_ptr<ui::View> PubServiceListLayout::headerView(bool twoUp, double screenWidth) {
  if (!twoUp) return nullptr;
  auto strip = std::make_shared<ui::View>(ui::Rect(0, 0, screenWidth, kTwoUpHeaderHeight));
  strip->setBackgroundColor(ui::Color::white());
  return strip;
}

void PubServiceListLayout::registerRows(ui::TableView& table) {
  table.registerNib(SpecialVideoCell::kInterfaceFile, SpecialVideoCell::kReuseIdentifier);
  table.registerNib(NewsContentListImagesCell::kInterfaceFile, NewsContentListImagesCell::kReuseIdentifier);
  table.registerNib(NewsContentListCell::kInterfaceFile, NewsContentListCell::kReuseIdentifier);
}

ui::TableViewCellRef PubServiceListLayout::cellForRow(ui::TableView& table, const Items& items, bool twoUp, int64_t row,
                                                      const std::shared_ptr<SpecialVideoCellDelegate>& delegate) {
  const RowKind kind = rowKind(items, twoUp, row);
  ui::TableViewCellRef cell = table.dequeueReusableCellWithIdentifier(reuseIdentifier(kind));
  if (kind == RowKind::TwoUp) {
    if (auto* pair = dynamic_cast<SpecialVideoCell*>(cell.get())) {
      pair->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
      pair->setDelegate(delegate);
      // Row 2 takes items 4 and 5; with 5 items the second is null.
      pair->updateCell(pubListItemAt(items, 2 * row), pubListItemAt(items, 2 * row + 1));
    }
  } else if (auto item = pubListItemAt(items, row)) {
    if (auto* images = dynamic_cast<NewsContentListImagesCell*>(cell.get())) images->updateCell(item);
    if (auto* plain = dynamic_cast<NewsContentListCell*>(cell.get())) plain->updateCell(item);
  }
  // The table gets a blank cell, not null, when the dequeue yields none; the casts above then fail
  // and fill nothing.
  return cell ? cell : std::make_shared<ui::TableViewCell>();
}

std::shared_ptr<ContentModel> PubServiceListLayout::selectedItem(const Items& items, bool twoUp, int64_t row) {
  return twoUp ? nullptr : pubListItemAt(items, row);
}
