#include "platform/ui/Responder.h"

#include <cxxabi.h>

#include <cstdlib>
#include <typeinfo>

namespace ui {

namespace {
Responder* g_firstResponder = nullptr;
bool g_changing = false;
}  // namespace

Responder::~Responder() {
  if (g_firstResponder == this) g_firstResponder = nullptr;
}

bool Responder::becomeFirstResponder() {
  if (g_firstResponder == this) return true;
  if (!canBecomeFirstResponder()) return false;
  if (g_firstResponder) {
    g_changing = true;
    bool resigned = g_firstResponder->resignFirstResponder();
    g_changing = false;
    if (!resigned) return false;
  }
  g_firstResponder = this;
  didBecomeFirstResponder();
  return true;
}

bool Responder::resignFirstResponder() {
  if (g_firstResponder != this) return true;
  if (!canResignFirstResponder()) return false;
  g_firstResponder = nullptr;
  didResignFirstResponder();
  return true;
}

bool Responder::isFirstResponder() const { return g_firstResponder == this; }
Responder* Responder::currentFirstResponder() { return g_firstResponder; }
bool Responder::isChangingFirstResponder() { return g_changing; }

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
