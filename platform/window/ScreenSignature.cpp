#include "platform/window/ScreenSignature.h"

#include "platform/device/Device.h"
#include "platform/foundation/Clock.h"
#include "platform/media/CaptureSession.h"
#include "platform/media/Player.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Controls.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/Screen.h"
#include "platform/ui/WebView.h"

#include <cmath>
#include <cstring>
#include <string>
#include <typeinfo>

namespace window {

namespace {

// FNV-1a over the bytes of what is read.
class Hasher {
 public:
  void bytes(const void* data, size_t size) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < size; ++i) {
      hash_ ^= p[i];
      hash_ *= 1099511628211ull;
    }
  }
  void number(double value) { bytes(&value, sizeof value); }
  void pointer(const void* p) { bytes(&p, sizeof p); }
  void text(const std::string& s) {
    number(double(s.size()));
    bytes(s.data(), s.size());
  }
  void color(const ui::Color& c) {
    for (double v : {c.red, c.green, c.blue, c.alpha}) number(v);
    pointer(c.pattern.get());
  }
  void rect(const ui::Rect& r) {
    for (double v : {r.x(), r.y(), r.width(), r.height()}) number(v);
  }
  uint64_t value() const { return hash_; }

 private:
  uint64_t hash_ = 1469598103934665603ull;
};

void addView(const ui::View& view, Hasher& h) {
  h.pointer(&view);
  h.pointer(typeid(view).name());
  h.rect(view.frame());
  h.number(view.bounds().x());
  h.number(view.bounds().y());
  const auto& t = view.transform();
  for (double v : {t.a, t.b, t.c, t.d, t.tx, t.ty}) h.number(v);
  h.number(view.alpha());
  h.number(view.isHidden() ? 1 : 0);
  if (view.isHidden()) return;
  if (const auto& bg = view.backgroundColor()) h.color(*bg);
  const ui::Layer& layer = view.layer();
  for (double v : {layer.cornerRadius, layer.borderWidth, layer.shadowOpacity, layer.shadowRadius,
                   layer.shadowOffset.width, layer.shadowOffset.height, layer.masksToBounds ? 1.0 : 0.0})
    h.number(v);
  h.color(layer.borderColor);
  h.color(layer.shadowColor);
  h.bytes(&layer.transform, sizeof layer.transform);
  // A running animation moves the picture without a change to the model; one that has ended (or
  // holds its last value) leaves it still, and the screen stays idle.
  if (layer.hasAnimations()) {
    const ui::LayerPresentation shown = layer.presentation();
    for (double v : {shown.position.x, shown.position.y, shown.opacity}) h.number(v);
    h.rect(shown.bounds);
    h.bytes(&shown.transform, sizeof shown.transform);
  }
  h.text(view.displayedText());
  h.text(view.dumpDetails());
  // Pictures that arrive later (downloads, video) keep their view's description.
  if (auto* image = dynamic_cast<const ui::ImageView*>(&view)) h.pointer(image->image().get());
  if (auto* button = dynamic_cast<const ui::Button*>(&view)) {
    h.pointer(button->currentImage().get());
    h.pointer(button->currentBackgroundImage().get());
  }
  if (auto* toggle = dynamic_cast<const ui::Switch*>(&view)) h.number(toggle->isOn() ? 1 : 0);
  if (auto* spinner = dynamic_cast<const ui::ActivityIndicatorView*>(&view)) h.number(spinner->isAnimating() ? 1 : 0);
  if (auto* web = dynamic_cast<const ui::WebView*>(&view)) {
    // The page's content arrives after its address, and scrolls inside the view.
    h.pointer(web->pageBoxes().data());
    h.pointer(web->engineFrame().get());
    h.number(double(web->pageBoxes().size()));
    h.number(web->pageOffset().x);
    h.number(web->pageOffset().y);
  }
  if (auto* player = dynamic_cast<const media::PlayerLayerView*>(&view)) {
    // A player writes new pictures into frames nobody holds any more: the time tells them apart.
    const auto frame = player->currentFrame();
    h.pointer(frame.get());
    h.number(frame ? frame->time : -1);
  }
  if (auto* preview = dynamic_cast<const media::CaptureVideoPreviewView*>(&view))
    h.pointer(preview->currentFrame().get());
  for (const auto& sub : view.subviews())
    if (sub) addView(*sub, h);
}

// The quarter turn of a shown view that covers the screen on its side, searched front to back.
int quarterTurnIn(const ui::View& view, ui::Size screen) {
  if (view.isHidden() || view.alpha() <= 0.01) return 0;
  const auto& t = view.transform();
  constexpr double kTolerance = 0.01;
  if (std::abs(t.a) < kTolerance && std::abs(std::abs(t.b) - 1) < kTolerance &&
      std::abs(view.bounds().width() - screen.height) < 1 && std::abs(view.bounds().height() - screen.width) < 1)
    return t.b > 0 ? 1 : -1;
  const auto& subviews = view.subviews();
  for (auto it = subviews.rbegin(); it != subviews.rend(); ++it)
    if (*it)
      if (const int turn = quarterTurnIn(**it, screen)) return turn;
  return 0;
}

}  // namespace

int screenQuarterTurn() {
  const ui::Size screen = ui::Screen::mainBounds().size;
  const auto& windows = ui::Application::sharedApplication().windows();
  for (auto it = windows.rbegin(); it != windows.rend(); ++it)
    if (*it)
      if (const int turn = quarterTurnIn(**it, screen)) return turn;
  return 0;
}

uint64_t screenSignature() {
  Hasher h;
  auto& app = ui::Application::sharedApplication();
  for (const auto& window : app.windows()) {
    window->layoutIfNeeded();
    addView(*window, h);
  }
  h.number(app.isStatusBarHidden() ? 1 : 0);
  h.number(double(int(app.statusBarStyle())));
  // The status bar's clock shows minutes.
  h.number(std::floor(foundation::now() / 60));
  h.number(device::Device::current().networkTypeCode());
  for (const auto& sheet : ui::ActionSheet::visibleSheets()) h.text(sheet->dumpDetails());
  for (const auto& alert : ui::AlertView::visibleAlerts()) {
    h.pointer(alert.get());
    h.text(alert->title());
    h.text(alert->message());
    h.text(alert->dumpDetails());
    // Its answer field's caret and selection move without its text changing.
    if (const auto& field = alert->textField()) h.number(double(field->editingChanges()));
  }
  h.text(ui::ProgressHUD::shared().describe());
  return h.value();
}

}  // namespace window
