#pragma once

#include "platform/ui/Responder.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ui {

class View;
class ViewController;

// Interface files: a builder per name makes the file's top-level objects (views, screens) with the
// frames, fonts, colours and images the file holds, connects outlets (to the objects or to the
// owner given to load) and wires actions. load() then sends awakeFromNib to every view of the
// tree (subviews before their superview) and to top-level screens.
//
// Screens that other parts of the application open by interface-file name register a factory,
// so code can open a screen whose class it does not know.
//
// A program's files register from functions (TVAPP_INTERFACE_REGISTRATIONS) that one list the
// program installs calls, the first time an interface file or a screen is asked for or registered:
// a start that never shows a screen (`--help`) runs none of them, and no static initialiser does.
class Nib {
 public:
  using Objects = std::vector<std::shared_ptr<Responder>>;
  using Builder = std::function<Objects(Responder* owner)>;
  using ControllerFactory = std::function<std::shared_ptr<ViewController>()>;

  static void registerBuilder(const std::string& name, Builder builder);
  static bool has(const std::string& name);
  // The top-level objects; empty (logged) when no builder is registered under the name.
  static Objects load(const std::string& name, Responder* owner = nullptr);
  // The first top-level object of a type; null when there is none.
  template <class T>
  static std::shared_ptr<T> loadFirst(const std::string& name, Responder* owner = nullptr) {
    for (auto& object : load(name, owner))
      if (auto t = std::dynamic_pointer_cast<T>(object)) return t;
    return nullptr;
  }

  // An empty factory removes the name's registration.
  static void registerController(const std::string& name, ControllerFactory factory);
  static bool hasController(const std::string& name);
  // A new screen made by the factory registered under the name; null (logged) when none is.
  static std::shared_ptr<ViewController> instantiateController(const std::string& name);

  // The program's registrations, run once before the first question or registration that follows.
  static void setRegistrations(void (*registerAll)());
  // Runs the installed registrations if they have not run yet (lists of another kind of
  // registration, as the shell's openable screens, ask before they answer).
  static void ensureRegistered();

  // Registers at start-up, for a program of a single file (a test): `static ui::Nib::Registrar
  // r("AlertModalView", build);`.
  struct Registrar {
    Registrar(const std::string& name, Builder builder) { registerBuilder(name, std::move(builder)); }
  };
};

}  // namespace ui

// Defines the function that holds a source file's registrations, named after the file; the build
// finds every such function in the program's sources and lists it (app/cmake/InterfaceFiles.cmake).
#define TVAPP_INTERFACE_REGISTRATIONS(file) void registerInterfaceFilesOf##file()
