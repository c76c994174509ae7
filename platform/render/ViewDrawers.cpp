#include "platform/render/ViewDrawers.h"

namespace render {

ViewDrawers& ViewDrawers::shared() {
  static ViewDrawers* drawers = [] {
    auto* set = new ViewDrawers();
    addPlatformDrawers(*set);
    return set;
  }();
  return *drawers;
}

void ViewDrawers::insert(Entry entry) {
  std::lock_guard lock(mutex_);
  auto made = std::make_shared<const Entry>(std::move(entry));
  bool replaced = false;
  for (auto& e : entries_)
    if (e->type == made->type) {
      e = made;
      replaced = true;
    }
  if (!replaced) entries_.push_back(made);
  chosen_.clear();
}

void ViewDrawers::erase(std::type_index type) {
  std::lock_guard lock(mutex_);
  std::erase_if(entries_, [&](const auto& e) { return e->type == type; });
  chosen_.clear();
}

size_t ViewDrawers::size() const {
  std::lock_guard lock(mutex_);
  return entries_.size();
}

const ViewDrawer* ViewDrawers::find(const ui::View& view) const {
  std::type_index type(typeid(view));
  std::lock_guard lock(mutex_);
  if (auto it = chosen_.find(type); it != chosen_.end()) return it->second ? &it->second->drawer : nullptr;
  // The most derived of the classes the view belongs to. Classes the view belongs to form a chain
  // unless the application mixes two registered classes; then the later registration wins.
  std::shared_ptr<const Entry> best;
  for (const auto& entry : entries_) {
    if (!entry->matches(view)) continue;
    if (!best || !entry->isBaseOf(best->throwPointer)) best = entry;
  }
  chosen_.emplace(type, best);
  return best ? &best->drawer : nullptr;
}

}  // namespace render
