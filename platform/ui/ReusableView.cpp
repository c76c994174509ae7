/*
 * Keeps views by reuse identifier so that a list can hand them out again instead of building new
 * ones. A request is met from the waiting views first and from the registered factory after that;
 * give puts a view back under the identifier it carries.
 */
#include "platform/ui/ReusableView.h"

#include "platform/foundation/Logger.h"
#include "platform/ui/Nib.h"

namespace ui {

std::string toString(const IndexPath& p) {
  // Appended piece by piece: GCC 12 warns falsely on a literal + a temporary string at -O2.
  std::string out = "[";
  out += std::to_string(p.section);
  out += ", ";
  out += std::to_string(p.row);
  out += "]";
  return out;
}

void ReusePool::registerNib(const std::string& nibName, const std::string& id) {
  // The file is loaded at each call of the factory, not at registration. Registering an identifier
  // again replaces its factory.
  factories_[id] = [nibName, id]() -> std::shared_ptr<ReusableView> {
    auto view = Nib::loadFirst<ReusableView>(nibName);
    if (!view) {
      foundation::log::error("interface file " + nibName + " has no reusable view for \"" + id + "\"");
      return nullptr;
    }
    view->setReuseIdentifier(id);
    return view;
  };
}

std::shared_ptr<ReusableView> ReusePool::take(const std::string& id) {
  auto it = waiting_.find(id);
  if (it == waiting_.end() || it->second.empty()) return nullptr;
  // The view given back last goes out first, and leaves the pool before it is prepared.
  auto view = it->second.back();
  it->second.pop_back();
  view->prepareForReuse();
  return view;
}

std::shared_ptr<ReusableView> ReusePool::takeOrMake(const std::string& id) {
  if (auto view = take(id)) return view;
  auto it = factories_.find(id);
  if (it == factories_.end()) {
    foundation::log::error("no cell registered under \"" + id + "\"");
    return nullptr;
  }
  auto view = it->second();
  // A factory may leave the identifier unset; without one, give would drop the view instead of
  // keeping it.
  if (view && view->reuseIdentifier().empty()) view->setReuseIdentifier(id);
  return view;
}

void ReusePool::give(const std::shared_ptr<ReusableView>& view) {
  if (!view || view->reuseIdentifier().empty()) return;
  view->removeFromSuperview();
  waiting_[view->reuseIdentifier()].push_back(view);
}

size_t ReusePool::waiting(const std::string& id) const {
  auto it = waiting_.find(id);
  return it == waiting_.end() ? 0 : it->second.size();
}

}  // namespace ui
