#pragma once

#include "lib/DataCenter/MenuRssStore.h"
#include "lib/DataCenter/RssCateModel.h"

#include <memory>
#include <vector>

// The user's news-channel subscriptions, kept in the application's object store in the user's
// order: written as a whole, read back in insertion order, and merged with the server's catalogue.
class MenuRssStoreService {
 public:
  static MenuRssStoreService& sharedInstance();

  // Replaces every stored channel with the list, in its order, in one save: when the save fails
  // the stored list stays as it was (logged).
  void saveRss(const std::vector<std::shared_ptr<RssCateModel>>& channels);
  // Every stored channel, in insertion order.
  std::vector<MenuRssStore> fetchAllLocalRss();
  // Drops stored channels the server no longer has, updates the others from the server, and puts
  // new fixed channels after the stored fixed ones.
  void mergeLocalRssWithServerRss(const std::vector<std::shared_ptr<RssCateModel>>& server);

 private:
  friend class DataServices;
  MenuRssStoreService() = default;
};
