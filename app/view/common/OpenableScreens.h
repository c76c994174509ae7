#pragma once

#include "platform/foundation/Json.h"
#include "platform/ui/ViewController.h"

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// The screens that no menu entry, jump or push of the application opens, by name, for the
// simulator shell's `open NAME [JSON]`. Each such screen registers how it is built from a JSON
// object of inputs, setting each key through the screen's own setter.
class OpenableScreens {
 public:
  // Builds the screen from the inputs; null with `problem` set when an input is refused.
  using Builder = std::function<ui::ViewControllerRef(const Json& inputs, std::string& problem)>;

  // `inputs` describes the keys it takes, for the program's help text.
  static void add(const std::string& name, std::string inputs, Builder builder);
  // A screen that takes no inputs: any key given is refused, naming the screen.
  template <typename Controller>
  static void addWithoutInputs(const std::string& name, const char* controllerName) {
    add(name, "{}", [controllerName](const Json& inputs, std::string& problem) -> ui::ViewControllerRef {
      if (!inputs.empty()) {
        problem = std::string(controllerName) + " takes no inputs";
        return nullptr;
      }
      return std::make_shared<Controller>();
    });
  }
  // Name and inputs of every registered screen, by name.
  static std::vector<std::pair<std::string, std::string>> list();
  // Builds the screen and pushes it on the navigation controller of the side menu's centre
  // screen; answers what went wrong, or the empty text.
  static std::string open(const std::string& name, const Json& inputs);

  // Reads a text input: a JSON text as it is, a number as its decimal text; false for any other kind.
  static bool textInput(const Json& value, std::string& text);
};
