#pragma once

// The sample content items as replies carry them, shared by the routes that hand out the same
// items (the news lists, the on-demand items, the search).
#include "platform/foundation/Json.h"

#include <cstdint>
#include <string>

namespace station {

namespace news_routes {
// A news list item: dated from its age ("ago", "update_ago"), its addresses made whole.
Json replyItem(const Json& sample, int64_t now, const std::string& mob);
}  // namespace news_routes

namespace vod_routes {
// An on-demand item: dated from its age ("input_ago", "update_ago"), its addresses made whole;
// without a user's favourite mark.
Json replyItem(const Json& entry, int64_t now, const std::string& mob);
}  // namespace vod_routes

}  // namespace station
