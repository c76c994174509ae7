#pragma once

#include "platform/ui/View.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace ui {

// A position in a sectioned list: section and row (tables) or item (collections).
struct IndexPath {
  int64_t section = 0;
  int64_t row = 0;
  int64_t item() const { return row; }
  static IndexPath forRow(int64_t row, int64_t section) { return {section, row}; }
  static IndexPath forItem(int64_t item, int64_t section) { return {section, item}; }
  auto operator<=>(const IndexPath&) const = default;
};

std::string toString(const IndexPath& path);

// A view that a list hands out again for another position once it has scrolled out of sight:
// cells, section headers and footers.
class ReusableView : public View {
 public:
  using View::View;
  const std::string& reuseIdentifier() const { return reuseIdentifier_; }
  void setReuseIdentifier(std::string id) { reuseIdentifier_ = std::move(id); }
  // Called before the view is handed out again.
  virtual void prepareForReuse() {}

 private:
  std::string reuseIdentifier_;
};

// Views registered under reuse identifiers (by a factory or an interface file) and the views
// waiting to be reused.
class ReusePool {
 public:
  using Factory = std::function<std::shared_ptr<ReusableView>()>;
  void registerFactory(const std::string& id, Factory factory) { factories_[id] = std::move(factory); }
  // The first view of the interface file becomes the view (logged and null when it is none).
  void registerNib(const std::string& nibName, const std::string& id);
  bool isRegistered(const std::string& id) const { return factories_.count(id) > 0; }
  // A waiting view (prepared for reuse) or null.
  std::shared_ptr<ReusableView> take(const std::string& id);
  // A waiting view, else a new one from the registration; null when the identifier is unknown.
  std::shared_ptr<ReusableView> takeOrMake(const std::string& id);
  void give(const std::shared_ptr<ReusableView>& view);
  size_t waiting(const std::string& id) const;

 private:
  std::map<std::string, Factory> factories_;
  std::map<std::string, std::vector<std::shared_ptr<ReusableView>>> waiting_;
};

}  // namespace ui
