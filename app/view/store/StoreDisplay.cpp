/*
 * Turns the text fields of a store item into what the store pages show: stock, exchanged count,
 * price, way of delivery and first picture. Stock and price go through countFigure, which accepts
 * only figures that fit a count, and the price functions all build on priceFigure, so they agree
 * on whether there is a price. The functions keep no state.
 */
#include "view/store/StoreDisplay.h"

#include "lib/DataCenter/ResponseModel.h"
#include "lib/DataCenter/models/store/StoreModel.h"
#include "view/common/PageRefusal.h"

#include "platform/foundation/Text.h"
#include "platform/ui/Font.h"

#include <algorithm>
#include <limits>
#include <string_view>

namespace store_display {

int64_t integerValue(const std::optional<std::string>& text) { return text ? foundation::integerValue(*text) : 0; }

namespace {

// Nineteen digits up to 9223372036854775807 still fit 64 bits; a longer figure never does.
bool fitsCount(std::string_view digits) {
  constexpr std::string_view kLargest = "9223372036854775807";
  // Comparing as text ranks two figures like numbers only at equal length and without leading
  // zeros, which countFigure has dropped by then.
  return digits.size() < kLargest.size() || (digits.size() == kLargest.size() && digits <= kLargest);
}

// The digits of a count the service sent (leading zeros dropped); none for a figure that no count
// can be: below 0, or past 64 bits.
std::optional<std::string> countFigure(const std::string& raw) {
  std::string_view text = raw;
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  const bool negative = !text.empty() && text.front() == '-';
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) text.remove_prefix(1);
  // One sign at most is taken off, so "+-5", a lone "+" and "1 2" all yield nothing, while " +007
  // " ends as "7".
  if (text.empty() || text.find_first_not_of("0123456789") != std::string_view::npos) return std::nullopt;
  while (text.size() > 1 && text.front() == '0') text.remove_prefix(1);
  // Checked after the zeros are gone, so "-000" still counts as "0" while "-5" is turned down.
  if (negative && text != "0") return std::nullopt;
  if (!fitsCount(text)) return std::nullopt;
  return std::string(text);
}

}  // namespace

Stock stock(const StoreModel& item) {
  const std::string raw = item.fa_store.value_or("");
  // Looks only at the characters: "many" is shown as sent, while "1-2" passes here, fails in
  // countFigure and shows as unknown.
  const bool number = !raw.empty() && raw.find_first_not_of("+-0123456789 \t") == std::string::npos;
  if (!number) return {"剩余" + raw + "件", "store_shao"};  // no number: shown as the server sent it
  // A stock below 0 or past 64 bits cannot be: neither none left nor plenty, but unknown.
  const auto figure = countFigure(raw);
  if (!figure) return {std::string("剩余") + kUnknownFigure + "件", "store_shao"};
  // The conversion cannot overflow, as countFigure has already turned down larger figures.
  if (foundation::integerValue(*figure) < kPlentifulStock) return {"剩余" + *figure + "件", "store_shao"};
  return {"奖品充足", "store_duo"};
}

int64_t exchangedCount(const StoreModel& item) {
  int64_t count = 0;
  // The total less what is left: 120 and 20 give 100, while 20 and 120 give 0. On overflow the
  // wrapped result is replaced: taking away a negative stock can only pass the top, so the count
  // becomes the largest value; otherwise it fell below the bottom and becomes 0.
  if (__builtin_sub_overflow(integerValue(item.fa_number), integerValue(item.fa_store), &count))
    count = integerValue(item.fa_store) < 0 ? std::numeric_limits<int64_t>::max() : 0;
  return count < 0 ? 0 : count;
}

std::string exchangedText(const StoreModel& item) { return std::to_string(exchangedCount(item)) + "人兑换"; }

bool isPickUp(const StoreModel& item) { return item.fa_way.value_or("") == kPickUpWay; }

std::string wayImage(const StoreModel& item) { return isPickUp(item) ? "store_location" : "store_post"; }

bool isExchangeable(const StoreModel& item) {
  // Only the exact text "1" allows an exchange, and a missing hide flag counts as not hidden.
  return item.fa_exchange.value_or("") == "1" && item.fa_hide.value_or("") != "1";
}

// Empty means no usable price; "0" is a price, and "0150" becomes "150".
std::string priceFigure(const StoreModel& item) { return countFigure(item.fa_gold.value_or("")).value_or(""); }

bool hasPrice(const StoreModel& item) { return !priceFigure(item).empty(); }

// Gives 0 both for a free item and for one without a price; hasPrice tells them apart.
int64_t price(const StoreModel& item) { return hasPrice(item) ? foundation::integerValue(priceFigure(item)) : 0; }

std::string listPriceText(const StoreModel& item) {
  return hasPrice(item) ? priceFigure(item) + " " + kCurrency : std::string();
}

std::string detailPriceText(const StoreModel& item) {
  return hasPrice(item) ? "需要" + priceFigure(item) + " " + kCurrency : std::string();
}

std::optional<std::string> firstPicture(const StoreModel& item) {
  if (!item.fa_pics || item.fa_pics->empty()) return std::nullopt;
  // The pictures are joined by ";;", so "a.jpg;;b.jpg" gives "a.jpg".
  return foundation::split(*item.fa_pics, ";;").front();
}

ui::AttributedString priceText(const std::string& number, double fontSize, const ui::Color& numberColor,
                               const ui::Color& restColor) {
  ui::AttributedString text(number + " " + kCurrency);
  const size_t numberLength = foundation::utf16Length(number);
  text.addFont(ui::Font::systemFont(fontSize), 0, text.length());
  text.addColor(restColor, 0, text.length());
  // Laid over the colour of the whole text, so the order matters: the other way round the number
  // would lose its own colour. For "150" it covers the first three units.
  text.addColor(numberColor, 0, numberLength);
  return text;
}

// The store's pages show a refusal as the paged lists do.
void showRefusal(const ResponseModel& reply) { showPageRefusal(reply); }

}  // namespace store_display
