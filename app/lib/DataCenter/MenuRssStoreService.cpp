#include "lib/DataCenter/MenuRssStoreService.h"

#include "platform/foundation/Logger.h"
#include "platform/foundation/Text.h"

#include <string>
#include <unordered_map>
#include <unordered_set>

namespace {

store::ObjectStore& objectStore() { return store::ObjectStore::defaultStore(); }

// The leading decimal number of a text; 0 when there is none or the text is missing.
int32_t integerValue(const model_mapping::Text& text) {
  return text ? static_cast<int32_t>(foundation::integerValue(*text)) : 0;
}

void saveAndWait() {
  if (auto saved = objectStore().saveAndWait(); !saved)
    foundation::log::error("the channel subscriptions could not be saved: " + saved.error());
}

// The stored form of one channel.
void fill(MenuRssStore& row, const RssCateModel& channel) {
  row.setRss_id(channel.rss_id);
  row.setName(channel.name);
  row.setCate_id(channel.cate_id);
  row.setIsdefault(channel.isdefault);
  row.setFixed(channel.fixed);
  const auto& type = channel.type_data;
  row.setType_id(type ? integerValue(type->type_id) : 0);
  row.setCatid(type ? integerValue(type->catid) : 0);
  row.setBanner_catid(type ? integerValue(type->banner_catid) : 0);
  row.setSort(integerValue(channel.sort));
}

bool isFixed(const std::optional<std::string>& fixed) { return fixed && *fixed == "1"; }

std::shared_ptr<RssCateModel> channelFromRow(const MenuRssStore& row) {
  auto channel = std::make_shared<RssCateModel>();
  auto type = std::make_shared<TypeDataModel>();
  type->type_id = std::to_string(row.type_id());
  type->catid = std::to_string(row.catid());
  type->banner_catid = std::to_string(row.banner_catid());
  channel->type_data = type;
  channel->rss_id = row.rss_id();
  channel->name = row.name();
  channel->cate_id = row.cate_id();
  channel->isdefault = row.isdefault();
  channel->fixed = row.fixed();
  channel->sort = std::to_string(row.sort());
  return channel;
}

}  // namespace

void MenuRssStoreService::saveRss(const std::vector<std::shared_ptr<RssCateModel>>& channels) {
  auto& store = objectStore();
  // The old list is replaced in one save, so a failed write (a full disk, a locked file) keeps the
  // old list whole instead of leaving it deleted and the new one half written.
  if (auto removed = store.removeAll(MenuRssStore::entity()); !removed) {
    foundation::log::error("the channel subscriptions could not be cleared: " + removed.error());
    return;
  }
  for (const auto& channel : channels) {
    if (!channel) continue;
    auto object = store.create(MenuRssStore::entity());
    if (!object) continue;
    MenuRssStore row(object);
    fill(row, *channel);
  }
  auto saved = store.saveAndWait();
  if (saved) return;
  // A store that could not open its file has only memory: the new list is all there is to keep.
  if (!store.isOpen()) {
    foundation::log::error("the channel subscriptions could not be saved: " + saved.error());
    return;
  }
  foundation::log::error("the channel subscriptions could not be saved; the stored list is kept: " + saved.error());
  // Reads answer the stored list again, and no later save writes the half-made one.
  if (auto discarded = store.discardChanges(MenuRssStore::entity()); !discarded)
    foundation::log::error("the unsaved channel subscriptions could not be dropped: " + discarded.error());
}

std::vector<MenuRssStore> MenuRssStoreService::fetchAllLocalRss() {
  std::vector<MenuRssStore> rows;
  auto found = objectStore().findAll(MenuRssStore::entity());
  if (!found) {
    foundation::log::error("the channel subscriptions could not be read: " + found.error());
    return rows;
  }
  for (auto& object : *found) rows.emplace_back(object);
  return rows;
}

void MenuRssStoreService::mergeLocalRssWithServerRss(const std::vector<std::shared_ptr<RssCateModel>>& server) {
  // The server's channels by number, looked up once per stored row: a catalogue of thousands of
  // channels is merged in a pass over each list, not a pass over one per entry of the other. Where
  // the server names a number twice, its last entry is the one the stored row takes.
  std::unordered_map<std::string, std::shared_ptr<RssCateModel>> byId;
  std::shared_ptr<RssCateModel> withoutId;
  byId.reserve(server.size());
  for (const auto& channel : server) {
    if (!channel) continue;
    if (channel->rss_id)
      byId[*channel->rss_id] = channel;
    else
      withoutId = channel;
  }
  auto onServer = [&](const std::optional<std::string>& rssId) -> std::shared_ptr<RssCateModel> {
    if (!rssId) return withoutId;
    auto found = byId.find(*rssId);
    return found == byId.end() ? nullptr : found->second;
  };
  // The stored list is read once: the rows kept are the same objects the store would hand out
  // again, in the same order.
  std::vector<MenuRssStore> rows;
  std::unordered_set<std::string> storedIds;
  bool storedWithoutId = false;
  for (auto& row : fetchAllLocalRss()) {
    auto id = row.rss_id();
    auto channel = onServer(id);
    // 1. Channels the server dropped go.
    if (!channel) {
      objectStore().remove(row.object());
      continue;
    }
    // 2. The others take the server's values.
    fill(row, *channel);
    if (id)
      storedIds.insert(std::move(*id));
    else
      storedWithoutId = true;
    rows.push_back(std::move(row));
  }
  saveAndWait();
  // 3. New fixed channels, in the server's order.
  std::vector<std::shared_ptr<RssCateModel>> added;
  for (const auto& channel : server) {
    if (!channel || !isFixed(channel->fixed)) continue;
    const bool stored = channel->rss_id ? storedIds.count(*channel->rss_id) > 0 : storedWithoutId;
    if (!stored) added.push_back(channel);
  }
  if (added.empty()) return;
  // 4. They go after the stored fixed channels, before the first channel the user may move.
  size_t at = rows.size();
  for (size_t i = 0; i < rows.size(); ++i)
    if (!isFixed(rows[i].fixed())) {
      at = i;
      break;
    }
  std::vector<std::shared_ptr<RssCateModel>> combined;
  for (size_t i = 0; i < rows.size(); ++i) {
    if (i == at) combined.insert(combined.end(), added.begin(), added.end());
    combined.push_back(channelFromRow(rows[i]));
  }
  if (at == rows.size()) combined.insert(combined.end(), added.begin(), added.end());
  saveRss(combined);
}
