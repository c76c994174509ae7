/*
 * Keeps a table of screen builders by name and opens a screen from it on request. Registration
 * fills the table, list reads it for help text, and open looks up a name, finds the navigation
 * controller, runs the builder and pushes the result. Failures come back as text rather than being
 * thrown.
 */
#include "view/common/OpenableScreens.h"

#include "view/common/SideMenuAccess.h"

#include "platform/foundation/Logger.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Nib.h"
#include "platform/ui/SideMenuContainerViewController.h"

#include <map>

namespace {

struct Entry {
  std::string inputs;
  OpenableScreens::Builder builder;
};

// A function-local static is constructed at the first call, so the table exists whenever the first
// registration arrives.
std::map<std::string, Entry>& registry() {
  static std::map<std::string, Entry> screens;
  return screens;
}

}  // namespace

// The screens register with their interface files, from the program's list (ui::Nib).
void OpenableScreens::add(const std::string& name, std::string inputs, Builder builder) {
  ui::Nib::ensureRegistered();
  // Registering a name again replaces its earlier entry.
  registry()[name] = Entry{std::move(inputs), std::move(builder)};
}

std::vector<std::pair<std::string, std::string>> OpenableScreens::list() {
  ui::Nib::ensureRegistered();
  std::vector<std::pair<std::string, std::string>> out;
  for (const auto& [name, entry] : registry()) out.emplace_back(name, entry.inputs);
  return out;
}

std::string OpenableScreens::open(const std::string& name, const Json& inputs) {
  ui::Nib::ensureRegistered();
  auto it = registry().find(name);
  if (it == registry().end()) {
    std::string known;
    for (const auto& [n, e] : registry()) known += (known.empty() ? "" : ", ") + n;
    return "no screen \"" + name + "\" can be opened by name; known: " + known;
  }
  // A cast of a null or differently typed controller yields null, so one check of nav covers each
  // way the menu can be unready.
  auto* container = dynamic_cast<ui::SideMenuContainerViewController*>(SideMenuAccess::menuController().get());
  auto* nav = container ? dynamic_cast<ui::NavigationController*>(container->centerViewController()) : nullptr;
  if (!nav) return "the side menu is not built yet; wait until the main screen shows";
  std::string problem;
  // Inputs that are not a JSON object become an empty one, so builders can look up keys without
  // checking the kind.
  auto screen = it->second.builder(inputs.is_object() ? inputs : Json::object(), problem);
  if (!screen) return problem.empty() ? "the screen \"" + name + "\" could not be built" : problem;
  foundation::log::info("shell: opening " + name + " with " + inputs.dump());
  nav->pushViewController(screen, true);
  return {};
}

bool OpenableScreens::textInput(const Json& value, std::string& text) {
  if (value.is_string()) {
    text = value.get<std::string>();
    return true;
  }
  // Only whole numbers pass: 42 gives "42", while 4.2 is refused and leaves text untouched.
  if (value.is_number_integer()) {
    text = value.dump();
    return true;
  }
  return false;
}
