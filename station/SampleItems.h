#pragma once

// The sample content items as replies carry them, shared by the routes that hand out the same
// items (the news lists, the on-demand items and the catalogue's episodes, the search, the items'
// own pages).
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

// An episode of a programme series of the on-demand catalogue (`catalogue`: data/categorys.json)
// by its id, as the item action answers it; null when the id is no episode.
Json catalogueEpisode(const Json& catalogue, const std::string& id, int64_t now, const std::string& mob);

}  // namespace station
