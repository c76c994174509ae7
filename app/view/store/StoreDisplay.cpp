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

Stock stock(const StoreModel& item) {
  if (integerValue(item.fa_store) < kPlentifulStock) {
    // A stock that is no number is shown as the server sent it; a number below 0 as 0.
    const std::string raw = item.fa_store.value_or("");
    const bool number = !raw.empty() && raw.find_first_not_of("+-0123456789") == std::string::npos;
    return {"剩余" + (number ? foundation::countText(raw) : raw) + "件", "store_shao"};
  }
  return {"奖品充足", "store_duo"};
}

int64_t exchangedCount(const StoreModel& item) {
  int64_t count = 0;
  if (__builtin_sub_overflow(integerValue(item.fa_number), integerValue(item.fa_store), &count))
    count = integerValue(item.fa_store) < 0 ? std::numeric_limits<int64_t>::max() : 0;
  return count < 0 ? 0 : count;
}

std::string exchangedText(const StoreModel& item) { return std::to_string(exchangedCount(item)) + "人兑换"; }

bool isPickUp(const StoreModel& item) { return item.fa_way.value_or("") == kPickUpWay; }

std::string wayImage(const StoreModel& item) { return isPickUp(item) ? "store_location" : "store_post"; }

bool isExchangeable(const StoreModel& item) {
  return item.fa_exchange.value_or("") == "1" && item.fa_hide.value_or("") != "1";
}

std::string priceFigure(const StoreModel& item) {
  std::string figure = foundation::countText(item.fa_gold.value_or(""));
  // Nineteen digits up to 9223372036854775807 still fit; a longer figure never does.
  constexpr std::string_view kLargest = "9223372036854775807";
  const bool fits = figure.size() < kLargest.size() || (figure.size() == kLargest.size() && figure <= kLargest);
  return fits ? figure : std::string();
}

bool hasPrice(const StoreModel& item) { return !priceFigure(item).empty(); }

int64_t price(const StoreModel& item) { return hasPrice(item) ? std::max<int64_t>(0, integerValue(item.fa_gold)) : 0; }

std::string listPriceText(const StoreModel& item) {
  return hasPrice(item) ? priceFigure(item) + " " + kCurrency : std::string();
}

std::string detailPriceText(const StoreModel& item) {
  return hasPrice(item) ? "需要" + priceFigure(item) + " " + kCurrency : std::string();
}

std::optional<std::string> firstPicture(const StoreModel& item) {
  if (!item.fa_pics || item.fa_pics->empty()) return std::nullopt;
  return foundation::split(*item.fa_pics, ";;").front();
}

ui::AttributedString priceText(const std::string& number, double fontSize, const ui::Color& numberColor,
                               const ui::Color& restColor) {
  ui::AttributedString text(number + " " + kCurrency);
  const size_t numberLength = foundation::utf16Length(number);
  text.addFont(ui::Font::systemFont(fontSize), 0, text.length());
  text.addColor(restColor, 0, text.length());
  text.addColor(numberColor, 0, numberLength);
  return text;
}

// The store's pages show a refusal as the paged lists do.
void showRefusal(const ResponseModel& reply) { showPageRefusal(reply); }

}  // namespace store_display
