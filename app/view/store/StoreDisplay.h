#pragma once

#include "platform/ui/AttributedString.h"
#include "platform/ui/Color.h"

#include <cstdint>
#include <optional>
#include <string>

class StoreModel;

// How the store screens turn a store item into what they show. The list, the store pages, the
// detail and the exchange form all read an item through these, so they never disagree.
namespace store_display {

inline constexpr const char* kPickUpWay = "定点兑换";
inline constexpr const char* kCurrency = "小Pemmo";
// Below this many units the stock is counted out; from it on the item reads as plentiful.
inline constexpr int64_t kPlentifulStock = 100;
// Stands for a figure the service sent that cannot be (a stock below 0 or past 64 bits).
inline constexpr const char* kUnknownFigure = "—";

// The leading decimal integer of a text (0 without one, saturating).
int64_t integerValue(const std::optional<std::string>& text);

// Stock: "剩余%@件" with the stock and "store_shao" below 100 units, else "奖品充足" with
// "store_duo". A stock that is no number is shown as sent; one that cannot be (below 0, past
// 64 bits) reads "剩余—件": it is neither none left nor plenty.
struct Stock {
  std::string text;
  std::string image;
};
Stock stock(const StoreModel& item);

// Units offered less units in stock, never below 0 (a stock above the number offered means
// nobody has exchanged one yet), and its text "%d人兑换".
int64_t exchangedCount(const StoreModel& item);
std::string exchangedText(const StoreModel& item);

// Pick-up at a fixed place when `fa_way` is exactly "定点兑换"; any other way is delivery.
bool isPickUp(const StoreModel& item);
// "store_location" for pick-up, "store_post" for delivery.
std::string wayImage(const StoreModel& item);

// The item may be exchanged when `fa_exchange` is "1" and `fa_hide` is not "1".
bool isExchangeable(const StoreModel& item);

// The price `fa_gold` as a count, on every screen that shows it; price() is the figure an order
// counts with. A price that no count can be (no number, below 0, past 64 bits) is a wrong value,
// never a free prize: its figure is empty, hasPrice() is false, and no screen shows or orders it.
std::string priceFigure(const StoreModel& item);
bool hasPrice(const StoreModel& item);
int64_t price(const StoreModel& item);
// "%@ 小Pemmo" (lists) and "需要%@ 小Pemmo" (the detail's bottom bar) with the price figure; the
// empty text for an item without a price.
std::string listPriceText(const StoreModel& item);
std::string detailPriceText(const StoreModel& item);

// The first of the ";;"-joined pictures of `fa_pics`; none when the field is absent or empty.
std::optional<std::string> firstPicture(const StoreModel& item);

// "%@ 小Pemmo" filled with a number, the number's characters in one colour and the rest in
// another, one system font over the whole text.
ui::AttributedString priceText(const std::string& number, double fontSize, const ui::Color& numberColor,
                               const ui::Color& restColor);

}  // namespace store_display

class ResponseModel;

namespace store_display {

// Shows a refusal in the message alert, unless its code says the session was taken over by
// another device: the request layer has dealt with that, and nothing more is shown.
void showRefusal(const ResponseModel& reply);

}  // namespace store_display
