#include "platform/ui/Responder.h"

#include "platform/ui/Application.h"

#include <cxxabi.h>

#include <cstdlib>
#include <typeinfo>

namespace ui {

namespace {
// The application keeps the one first responder.
Application& application() { return Application::sharedApplication(); }
}  // namespace

Responder::~Responder() {
  // A responder may go after its application ended (or be the application itself): it makes no
  // new one to look.
  Application* app = Application::existingApplication();
  if (app && static_cast<void*>(app) != static_cast<void*>(this) && app->firstResponder_ == this)
    app->firstResponder_ = nullptr;
}

bool Responder::becomeFirstResponder() {
  Application& app = application();
  if (app.firstResponder_ == this) return true;
  if (!canBecomeFirstResponder()) return false;
  if (Responder* previous = app.firstResponder_) {
    app.changingFirstResponder_ = true;
    bool resigned = previous->resignFirstResponder();
    app.changingFirstResponder_ = false;
    if (!resigned) return false;
  }
  app.firstResponder_ = this;
  didBecomeFirstResponder();
  return true;
}

bool Responder::resignFirstResponder() {
  Application& app = application();
  if (app.firstResponder_ != this) return true;
  if (!canResignFirstResponder()) return false;
  app.firstResponder_ = nullptr;
  didResignFirstResponder();
  return true;
}

bool Responder::isFirstResponder() const { return application().firstResponder_ == this; }
Responder* Responder::currentFirstResponder() { return application().firstResponder_; }
bool Responder::isChangingFirstResponder() { return application().changingFirstResponder_; }

void Responder::touchesBegan(const std::vector<Touch*>& t, const Event& e) {
  if (auto* n = nextResponder()) n->touchesBegan(t, e);
}
void Responder::touchesMoved(const std::vector<Touch*>& t, const Event& e) {
  if (auto* n = nextResponder()) n->touchesMoved(t, e);
}
void Responder::touchesEnded(const std::vector<Touch*>& t, const Event& e) {
  if (auto* n = nextResponder()) n->touchesEnded(t, e);
}
void Responder::touchesCancelled(const std::vector<Touch*>& t, const Event& e) {
  if (auto* n = nextResponder()) n->touchesCancelled(t, e);
}
void Responder::motionBegan(EventSubtype m, const Event& e) {
  if (auto* n = nextResponder()) n->motionBegan(m, e);
}
void Responder::motionEnded(EventSubtype m, const Event& e) {
  if (auto* n = nextResponder()) n->motionEnded(m, e);
}

std::string Responder::className() const { return demangledClassName(typeid(*this)); }

std::string demangledClassName(const std::type_info& type) {
  int status = 0;
  char* raw = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
  std::string name = status == 0 && raw ? raw : type.name();
  std::free(raw);
  // Namespaces are dropped: application classes have none, platform classes read as the platform
  // spells them ("Label" for ui::Label).
  if (name.find('<') == std::string::npos)
    if (auto colon = name.rfind("::"); colon != std::string::npos) name = name.substr(colon + 2);
  return name;
}

}  // namespace ui
