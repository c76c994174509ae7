#pragma once

#include "lib/DataCenter/BlockModel.h"
#include "lib/DataCenter/RssModel.h"

#include <memory>
#include <vector>

// Holds the menu blocks and the subscription catalogue once parsed; both empty until then.
class MenuService {
 public:
  static MenuService& sharedInstance();

  // Replaces the blocks with the parsed block array and the catalogue with the parsed object.
  void parseDicToModel(const Json& blocks, const Json& rssDic);
  const std::vector<std::shared_ptr<BlockModel>>& getBlocks() const { return blocks_; }
  // Replaces the catalogue alone (the news home builds it from the channels the server lists).
  void setRss(std::shared_ptr<RssModel> rss) { rssModel_ = std::move(rss); }
  // None before any parse.
  std::shared_ptr<RssModel> getRss() const { return rssModel_; }

 private:
  friend class DataServices;
  MenuService() = default;
  std::vector<std::shared_ptr<BlockModel>> blocks_;
  std::shared_ptr<RssModel> rssModel_;
};
