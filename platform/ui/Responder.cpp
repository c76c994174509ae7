#include "platform/ui/Responder.h"

#include "platform/ui/Application.h"

#include <cxxabi.h>

#include <cstdlib>
#include <mutex>
#include <typeinfo>

namespace ui {

namespace {
// The application keeps the one first responder.
Application& application() { return Application::sharedApplication(); }

// The responders alive, linked through their own members: a view made or ended costs two pointer
// writes. Views are made on the main thread, but the list does not rely on it.
struct LiveList {
  std::mutex mutex;
  Responder* first = nullptr;
};
LiveList& liveList() {
  static LiveList* const list = new LiveList;
  return *list;
}
}  // namespace

Responder::Responder() {
  auto& list = liveList();
  std::lock_guard lock(list.mutex);
  liveNext_ = list.first;
  if (liveNext_) liveNext_->livePrevious_ = this;
  list.first = this;
}

Responder::~Responder() {
  {
    auto& list = liveList();
    std::lock_guard lock(list.mutex);
    if (livePrevious_)
      livePrevious_->liveNext_ = liveNext_;
    else
      list.first = liveNext_;
    if (liveNext_) liveNext_->livePrevious_ = livePrevious_;
  }
  // A responder may go as the application object ends its platform services (or be the application
  // itself): it makes no new one to look.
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

std::map<std::string, size_t> liveScreens() {
  auto& list = liveList();
  std::lock_guard lock(list.mutex);
  std::map<std::string, size_t> out;
  for (Responder* r = list.first; r; r = r->liveNext_)
    if (!dynamic_cast<const Application*>(r)) ++out[r->className()];
  return out;
}

std::string describeLiveScreens(const std::map<std::string, size_t>& screens) {
  std::string out;
  for (const auto& [name, count] : screens) {
    if (!out.empty()) out += ", ";
    out += name;
    if (count > 1) out += " ×" + std::to_string(count);
  }
  return out;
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
