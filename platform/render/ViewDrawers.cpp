#include "platform/render/ViewDrawers.h"

#include <cxxabi.h>

namespace render {

namespace {

// Whether `derived` is `base` or derives from it publicly, read from the classes' own type
// descriptions, without an object of either.
bool derivesFrom(const std::type_info& derived, const std::type_info& base) {
  if (derived == base) return true;
  if (auto* single = dynamic_cast<const abi::__si_class_type_info*>(&derived))
    return derivesFrom(*single->__base_type, base);
  if (auto* multiple = dynamic_cast<const abi::__vmi_class_type_info*>(&derived))
    for (unsigned i = 0; i < multiple->__base_count; ++i) {
      const auto& each = multiple->__base_info[i];
      if ((each.__offset_flags & abi::__base_class_type_info::__public_mask) && derivesFrom(*each.__base_type, base))
        return true;
    }
  return false;
}

}  // namespace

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
    if (!best || !derivesFrom(*best->info, *entry->info)) best = entry;
  }
  chosen_.emplace(type, best);
  return best ? &best->drawer : nullptr;
}

}  // namespace render
