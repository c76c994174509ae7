#include "platform/ui/Nib.h"

#include "platform/foundation/Logger.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"

#include <map>
#include <utility>

namespace ui {

namespace {
std::map<std::string, Nib::Builder>& builders() {
  static std::map<std::string, Nib::Builder> map;
  return map;
}
std::map<std::string, Nib::ControllerFactory>& factories() {
  static std::map<std::string, Nib::ControllerFactory> map;
  return map;
}
// Installed by the program; cleared as it runs, so the registrations it makes do not run it again.
// The process's, as the table of interface files is: it names code the program is built with, the
// same for every application object.
void (*pendingRegistrations)() = nullptr;
void awake(View& view) {
  for (auto& sub : std::vector<std::shared_ptr<View>>(view.subviews())) awake(*sub);
  view.awakeFromNib();
}
}  // namespace

void Nib::setRegistrations(void (*registerAll)()) { pendingRegistrations = registerAll; }

void Nib::ensureRegistered() {
  if (!pendingRegistrations) return;
  std::exchange(pendingRegistrations, nullptr)();
}

// A registration runs the program's first, so that one made later (a test's stand-in) replaces
// the program's rather than being replaced by it.
void Nib::registerBuilder(const std::string& name, Builder builder) {
  ensureRegistered();
  builders()[name] = std::move(builder);
}

bool Nib::has(const std::string& name) {
  ensureRegistered();
  return builders().count(name) > 0;
}

Nib::Objects Nib::load(const std::string& name, Responder* owner) {
  ensureRegistered();
  auto it = builders().find(name);
  if (it == builders().end()) {
    foundation::log::error("ui: no interface file named " + name);
    return {};
  }
  Objects objects = it->second(owner);
  for (auto& object : objects) {
    if (auto view = std::dynamic_pointer_cast<View>(object))
      awake(*view);
    else if (auto controller = std::dynamic_pointer_cast<ViewController>(object))
      controller->awakeFromNib();
  }
  return objects;
}

void Nib::registerController(const std::string& name, ControllerFactory factory) {
  ensureRegistered();
  // An empty factory takes the registration away again.
  if (!factory) {
    factories().erase(name);
    return;
  }
  factories()[name] = std::move(factory);
}

bool Nib::hasController(const std::string& name) {
  ensureRegistered();
  return factories().count(name) > 0;
}

std::shared_ptr<ViewController> Nib::instantiateController(const std::string& name) {
  ensureRegistered();
  auto it = factories().find(name);
  if (it == factories().end()) {
    foundation::log::error("ui: no screen registered for interface file " + name);
    return nullptr;
  }
  return it->second();
}

}  // namespace ui
