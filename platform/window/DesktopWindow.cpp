// The desktop window on SDL2: the phone screen as the renderer draws it, the mouse and keyboard as a
// person's finger and keys. Everything runs on the main run loop: a timer at the display's rate
// takes the window system's events and draws the screen when it changed.
//
// The picture is drawn at the window's own size (nothing is scaled afterwards) into the window's
// surface in memory, and only the part that differs from the picture on show goes to the display:
// the screen is drawn in software, so the window needs no GPU stack (OpenGL and its drivers are
// never loaded), and a blinking caret or a ticking clock sends a few pixels, not the whole window.
#include "platform/window/WindowLibrary.h"

#include "platform/foundation/Json.h"
#include "platform/foundation/Logger.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/ServiceHost.h"
#include "platform/render/Canvas.h"
#include "platform/render/TextEditing.h"
#include "platform/render/ViewRenderer.h"
#include "platform/services/ShareClient.h"
#include "platform/ui/Application.h"
#include "platform/ui/Image.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Pasteboard.h"
#include "platform/ui/Screen.h"
#include "platform/window/DesktopDialer.h"
#include "platform/window/ScreenSignature.h"
#include "platform/window/WindowInput.h"
#include "platform/window/WindowName.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace window {

namespace {

constexpr int kDefaultRefreshRate = 60;
// The caret is shown and hidden for this long each, from the last change of its field.
constexpr double kCaretBlinkHalf = 0.53;
// A kept place is taken again only when this much of the window lands on a display.
constexpr int kLeastVisibleSide = 100;

bool isSet(const char* name) {
  const char* value = std::getenv(name);
  return value && *value;
}

// Whether a Wayland display can be asked for at all: its socket lies in XDG_RUNTIME_DIR unless
// WAYLAND_DISPLAY names it by its whole path. Asked without one, the Wayland library prints an
// English error line of its own on every start.
bool waylandUsable() {
  if (!isSet("WAYLAND_DISPLAY")) return false;
  return std::getenv("WAYLAND_DISPLAY")[0] == '/' || isSet("XDG_RUNTIME_DIR");
}

// The display the window would go to, as a person would name it: every one that was tried.
std::string displayName() {
  std::vector<std::string> tried;
  if (isSet("DISPLAY")) tried.push_back(std::string("\"") + std::getenv("DISPLAY") + "\" (DISPLAY)");
  if (isSet("WAYLAND_DISPLAY")) {
    std::string name = std::string("\"") + std::getenv("WAYLAND_DISPLAY") + "\" (WAYLAND_DISPLAY";
    tried.push_back(name + (waylandUsable() ? ")" : ", with no XDG_RUNTIME_DIR to find it in)"));
  }
  if (tried.empty()) return "the display of this session";
  if (tried.size() == 1) return "the display " + tried[0];
  return "the displays " + tried[0] + " and " + tried[1];
}

// The video drivers to try, in SDL's own order: X11 where DISPLAY names a display, Wayland where
// its socket can be found. A driver chosen by name (SDL_VIDEODRIVER) is taken as asked.
std::vector<const char*> driversToTry() {
  if (isSet("SDL_VIDEODRIVER")) return {nullptr};
  std::vector<const char*> drivers;
  if (isSet("DISPLAY")) drivers.push_back("x11");
  if (waylandUsable()) drivers.push_back("wayland");
  return drivers;
}

// The window's size and place from the last start, when it still lands on a display.
std::optional<SDL_Rect> keptPlace(const std::string& file) {
  std::string text;
  if (file.empty() || !foundation::paths::readFile(file, text)) return std::nullopt;
  const auto json = foundation::parseJson(text);
  if (!json || !json->is_object()) return std::nullopt;
  SDL_Rect place{int(foundation::jsonInt(*json, "x")), int(foundation::jsonInt(*json, "y")),
                 int(foundation::jsonInt(*json, "width")), int(foundation::jsonInt(*json, "height"))};
  if (place.w < kLeastVisibleSide || place.h < kLeastVisibleSide) return std::nullopt;
  // The display that shows the most of the kept place, among those it fits on.
  std::optional<SDL_Rect> best;
  long bestSeen = -1;
  for (int i = 0, n = SDL_GetNumVideoDisplays(); i < n; ++i) {
    SDL_Rect usable{}, seen{};
    if (SDL_GetDisplayUsableBounds(i, &usable) != 0) continue;
    if (place.w > usable.w || place.h > usable.h) continue;
    const long area = SDL_IntersectRect(&place, &usable, &seen) ? long(seen.w) * seen.h : 0;
    if (area > bestSeen) {
      bestSeen = area;
      best = usable;
    }
  }
  if (!best) return std::nullopt;
  // A window mostly off the screen (a display that went, a window dragged nearly out of sight) is
  // brought back whole onto the display that shows most of it, at its kept size.
  if (2 * bestSeen < long(place.w) * place.h) {
    place.x = std::clamp(place.x, best->x, best->x + best->w - place.w);
    place.y = std::clamp(place.y, best->y, best->y + best->h - place.h);
  }
  return place;
}

class DesktopWindow {
 public:
  static foundation::Result<std::unique_ptr<DesktopWindow>> open(const WindowOptions& options,
                                                                 std::function<void()> onClose);
  ~DesktopWindow();

 private:
  DesktopWindow() = default;
  void tick();
  void handle(const SDL_Event& event);
  void handleKey(const SDL_KeyboardEvent& key);
  void compose(const char* text, int start);
  void followCaret();
  void followSelection();
  void flushMotion();
  void draw();
  void turn(int quarterTurn);
  // Logs the frames drawn so far, by what the window was doing then, and starts counting anew.
  void logFrameTimes();
  void followTextInput();
  void keepPlace() const;
  ui::Point toScreen(int x, int y) const;

  std::string placeFile_;
  SDL_Window* window_ = nullptr;
  ui::Size screen_;  // points
  // How the application lies on its side (screenQuarterTurn(): 1 turned clockwise, -1
  // counter-clockwise); the picture is shown turned back the other way, in a landscape window.
  int turn_ = 0;
  int uprightW_ = 0, uprightH_ = 0;  // the window's size and place while upright
  int uprightX_ = 0, uprightY_ = 0;
  double drawScale_ = 2;         // pixels per point the picture is drawn at
  SDL_Rect dest_{};              // where the picture on show lies in the window
  std::vector<uint32_t> shown_;  // the picture on show, as it lies (turned), dest_.w × dest_.h
  std::vector<uint32_t> frame_;  // the next one
  // How long each drawn frame took, and of that the sending to the display, for the log at the end.
  std::vector<double> frameMs_, presentMs_;
  // A person has used the window (clicked, turned the wheel, typed): the frames before were the
  // start's (the first picture, pictures arriving), which say nothing of how the window keeps up.
  bool inUse_ = false;
  WindowInput input_;
  // Telephone numbers go to the desktop's program for them.
  std::shared_ptr<DesktopDialer> dialer_;
  std::function<void()> onClose_;
  foundation::TimerRef timer_;
  uint64_t drawnSignature_ = 0;
  bool mustDraw_ = true;
  bool ticking_ = false;
  bool textInput_ = false;
  bool composing_ = false;  // the input method holds a composition: the editing keys are its own
  // The blinking caret: the field's change count it blinks from, when that changed, and the phase drawn.
  uint64_t caretChanges_ = 0;
  double caretSince_ = 0;
  bool caretDrawn_ = true;
  std::optional<ui::Point> pendingMotion_;
  // The field's change the primary selection was last read at.
  uint64_t selectionChanges_ = 0;
};

foundation::Result<std::unique_ptr<DesktopWindow>> DesktopWindow::open(const WindowOptions& options,
                                                                       std::function<void()> onClose) {
  if (!std::isfinite(options.scale) || options.scale < 0.25 || options.scale > 8)
    return foundation::Error{"the scale must be between 0.25 and 8"};
  // A press that focuses the window is a press too, as a finger on a phone always is.
  SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
  // The input method's composition comes whole, however long, to be shown in the field.
  SDL_SetHint(SDL_HINT_IME_SUPPORT_EXTENDED_TEXT, "1");
  // Without a display SDL would fall back to drawing off screen, where nobody sees the window;
  // a video driver chosen by name (SDL_VIDEODRIVER) is taken as asked.
  const bool driverAsked = isSet("SDL_VIDEODRIVER");
  if (!isSet("DISPLAY") && !isSet("WAYLAND_DISPLAY") && !driverAsked)
    return foundation::Error{"no display for a window (neither DISPLAY nor WAYLAND_DISPLAY is set)"};
  // Each display named is tried in turn; what each answered goes into the sentence.
  std::string errors;
  bool opened = false;
  for (const char* driver : driversToTry()) {
    if (driver) SDL_SetHint(SDL_HINT_VIDEODRIVER, driver);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) {
      opened = true;
      break;
    }
    errors += std::string(errors.empty() ? "" : "; ") + (driver ? driver : "SDL_VIDEODRIVER") + ": " + SDL_GetError();
  }
  if (!opened)
    return foundation::Error{displayName() + " cannot be reached" +
                             (errors.empty() ? std::string() : " (" + errors + ")")};
  // A display that has gone (a DISPLAY left over from an earlier login, over SSH or in tmux) makes
  // SDL fall back to a driver that draws nowhere a person can see.
  const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
  if (!driverAsked && driver != "x11" && driver != "wayland") {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return foundation::Error{displayName() + " cannot be reached, and a window elsewhere would be seen by nobody"};
  }
  // X11 takes the window's pixels from memory as they are; without this SDL would send them through
  // an OpenGL texture, loading the GPU stack (on a machine without a GPU, Mesa and LLVM) for a copy.
  if (driver == "x11") SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  std::unique_ptr<DesktopWindow> self(new DesktopWindow);
  self->onClose_ = std::move(onClose);
  self->screen_ = ui::Screen::mainBounds().size;
  self->drawScale_ = options.scale;

  // The window is the picture's size, or smaller (same shape) where the display is smaller.
  int width = std::max(1, int(std::lround(self->screen_.width * options.scale)));
  int height = std::max(1, int(std::lround(self->screen_.height * options.scale)));
  SDL_Rect usable{};
  if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0) {
    const double fit = std::min({1.0, double(usable.w) / width, double(usable.h) / height});
    width = std::max(1, int(width * fit));
    height = std::max(1, int(height * fit));
  }
  int x = SDL_WINDOWPOS_CENTERED, y = SDL_WINDOWPOS_CENTERED;
  self->placeFile_ = options.placeFile;
  if (auto kept = keptPlace(options.placeFile)) {
    x = kept->x;
    y = kept->y;
    width = kept->w;
    height = kept->h;
  }
  self->window_ = SDL_CreateWindow(options.title.c_str(), x, y, width, height, SDL_WINDOW_RESIZABLE);
  if (self->window_ && options.icon && !options.icon->isEmpty()) {
    const auto& rgba = options.icon->rgba();
    const int w = options.icon->pixelWidth(), h = options.icon->pixelHeight();
    if (rgba.size() == size_t(w) * size_t(h) * 4)
      if (SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(rgba.data()), w, h, 32, w * 4,
                                                                 SDL_PIXELFORMAT_RGBA32)) {
        SDL_SetWindowIcon(self->window_, icon);
        SDL_FreeSurface(icon);
      }
  }
  if (self->window_) setX11NameInUtf8(self->window_, options.title);
  if (!self->window_ || !SDL_GetWindowSurface(self->window_))
    return foundation::Error{std::string("the window cannot be made: ") + SDL_GetError()};
  SDL_GetWindowSize(self->window_, &self->uprightW_, &self->uprightH_);
  // Keys are keys until a text field is edited; then the input method turns them into text.
  SDL_StopTextInput();

  SDL_DisplayMode mode{};
  int refresh = kDefaultRefreshRate;
  if (SDL_GetCurrentDisplayMode(0, &mode) == 0 && mode.refresh_rate > 0) refresh = mode.refresh_rate;
  render::setShowsTextEditing(true);
  // The desktop's keys type; no phone keyboard comes up over the screen.
  ui::Keyboard::shared().setDrawnOnScreen(false);
  // Copy and paste reach the other programs of the desktop.
  ui::Pasteboard::System clipboard;
  clipboard.read = []() -> std::optional<std::string> {
    if (!SDL_HasClipboardText()) return std::nullopt;
    char* text = SDL_GetClipboardText();
    if (!text) return std::nullopt;
    std::string out = text;
    SDL_free(text);
    return out;
  };
  clipboard.write = [](const std::string& text) { SDL_SetClipboardText(text.c_str()); };
  ui::Pasteboard::generalPasteboard().setSystem(std::move(clipboard));
  // So does a number the person agreed to dial.
  self->dialer_ = std::make_shared<DesktopDialer>();
  ui::Application::sharedApplication().setDialer(
      [dialer = std::weak_ptr<DesktopDialer>(self->dialer_)](const std::string& address,
                                                             std::function<void(ui::OpenResult)> done) {
        if (auto d = dialer.lock())
          d->dial(address, std::move(done));
        else
          foundation::RunLoop::main().post([done = std::move(done)] { done(ui::OpenResult::NoProgram); });
      });
  // The desktop has no program a share reaches (no text messages, no WeChat or Weibo client): a share
  // is told so at once instead of waiting for a client that never answers.
  services::ShareClient::shared().setPrograms([](int) { return false; });
  foundation::log::info(std::string("window (") + SDL_GetCurrentVideoDriver() +
                        ", drawn in software): " + std::to_string(width) + "x" + std::to_string(height) + " pixels, " +
                        std::to_string(refresh) + " Hz");
  DesktopWindow* raw = self.get();
  // Common mode: the window keeps drawing and taking events while a scroll view tracks a drag and
  // while a shell command waits.
  self->timer_ = foundation::RunLoop::main().scheduleTimer(
      1.0 / refresh, true, [raw](foundation::Timer&) { raw->tick(); }, foundation::RunLoopMode::Common);
  return self;
}

DesktopWindow::~DesktopWindow() {
  if (timer_) timer_->invalidate();
  keepPlace();
  logFrameTimes();
  ui::Pasteboard::generalPasteboard().setSystem({});
  if (auto* app = ui::Application::existingApplication()) app->setDialer({});
  if (auto* share = foundation::ServiceHost::current().existing<services::ShareClient>()) share->setPrograms({});
  render::setShowsTextEditing(false);
  if (window_) SDL_DestroyWindow(window_);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

// The size and place a person gave the window, for the next start.
void DesktopWindow::keepPlace() const {
  if (!window_ || placeFile_.empty()) return;
  SDL_Rect place{};
  SDL_GetWindowPosition(window_, &place.x, &place.y);
  SDL_GetWindowSize(window_, &place.w, &place.h);
  // A window turned for the full-screen player comes back upright next time.
  if (turn_ != 0) place = {uprightX_, uprightY_, uprightW_, uprightH_};
  const Json json = {{"x", place.x}, {"y", place.y}, {"width", place.w}, {"height", place.h}};
  if (!foundation::paths::writeFileAtomically(placeFile_, foundation::toCompactJson(json)))
    foundation::log::error("window: its size and place cannot be kept in " + placeFile_);
}

void DesktopWindow::tick() {
  // A touch can run a nested loop (a screen that waits): its turns leave this window alone.
  if (ticking_) return;
  ticking_ = true;
  SDL_Event event;
  while (SDL_PollEvent(&event)) {
    if (event.type == SDL_MOUSEMOTION) {
      // Of the moves that queued up since the last turn only the newest matters; the finger's
      // speed is measured between turns.
      if (input_.isPressed()) pendingMotion_ = toScreen(event.motion.x, event.motion.y);
      continue;
    }
    flushMotion();
    handle(event);
  }
  flushMotion();
  if (const int quarterTurn = screenQuarterTurn(); quarterTurn != turn_) turn(quarterTurn);
  followTextInput();
  followCaret();
  followSelection();
  draw();
  ticking_ = false;
}

void DesktopWindow::flushMotion() {
  if (!pendingMotion_) return;
  const ui::Point at = *pendingMotion_;
  pendingMotion_.reset();
  input_.move(at);
}

void DesktopWindow::handle(const SDL_Event& event) {
  const bool use = event.type == SDL_MOUSEBUTTONDOWN || event.type == SDL_MOUSEWHEEL || event.type == SDL_KEYDOWN ||
                   event.type == SDL_TEXTINPUT;
  if (use && !inUse_) {
    logFrameTimes();
    inUse_ = true;
  }
  switch (event.type) {
    case SDL_QUIT:
      if (onClose_) onClose_();
      break;
    case SDL_WINDOWEVENT:
      switch (event.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
          if (onClose_) onClose_();
          break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
          if (turn_ == 0) SDL_GetWindowSize(window_, &uprightW_, &uprightH_);
          mustDraw_ = true;
          break;
        case SDL_WINDOWEVENT_EXPOSED: mustDraw_ = true; break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
          input_.cancel();
          SDL_CaptureMouse(SDL_FALSE);
          break;
        default: break;
      }
      break;
    case SDL_MOUSEBUTTONDOWN:
      if (event.button.button == SDL_BUTTON_LEFT) {
        // The finger stays down while the pointer leaves the window.
        SDL_CaptureMouse(SDL_TRUE);
        input_.press(toScreen(event.button.x, event.button.y), event.button.clicks);
      } else if (event.button.button == SDL_BUTTON_X1) {
        input_.key(WindowInput::Key::Back);  // the mouse's back button
      } else if (event.button.button == SDL_BUTTON_X2) {
        input_.key(WindowInput::Key::Forward);  // and its forward button
      } else if (event.button.button == SDL_BUTTON_MIDDLE && !input_.isPressed()) {
        // The primary selection goes in where the pointer is, as in any X11 program.
        std::string text;
        if (SDL_HasPrimarySelectionText())
          if (char* primary = SDL_GetPrimarySelectionText()) {
            text = primary;
            SDL_free(primary);
          }
        if (!text.empty()) input_.pasteAt(toScreen(event.button.x, event.button.y), text);
      }
      break;
    case SDL_MOUSEBUTTONUP:
      if (event.button.button == SDL_BUTTON_LEFT) {
        input_.release(toScreen(event.button.x, event.button.y));
        SDL_CaptureMouse(SDL_FALSE);
      }
      break;
    case SDL_MOUSEWHEEL: {
      int x = 0, y = 0;
      SDL_GetMouseState(&x, &y);
      const double sign = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1 : 1;
      input_.wheel(toScreen(x, y), -sign * event.wheel.preciseX, sign * event.wheel.preciseY);
      break;
    }
    case SDL_TEXTINPUT:
      composing_ = false;
      input_.text(event.text.text);
      break;
    case SDL_TEXTEDITING: compose(event.edit.text, event.edit.start); break;
    case SDL_TEXTEDITING_EXT:
      compose(event.editExt.text, event.editExt.start);
      SDL_free(event.editExt.text);
      break;
    case SDL_KEYDOWN: {
      // While the input method composes, the keys that edit are its own (Return commits).
      const SDL_Keycode key = event.key.keysym.sym;
      if (composing_ && (key == SDLK_RETURN || key == SDLK_KP_ENTER || key == SDLK_BACKSPACE || key == SDLK_DELETE ||
                         key == SDLK_LEFT || key == SDLK_RIGHT || key == SDLK_UP || key == SDLK_DOWN ||
                         key == SDLK_HOME || key == SDLK_END || key == SDLK_TAB))
        break;
      const bool alt = (event.key.keysym.mod & KMOD_ALT) != 0;
      if (key == SDLK_RETURN || key == SDLK_KP_ENTER)
        input_.key(WindowInput::Key::Return);
      else if (key == SDLK_BACKSPACE && (event.key.keysym.mod & KMOD_CTRL) != 0)
        input_.editKey(WindowInput::EditKey::DeleteWordBackward, false);
      else if (key == SDLK_BACKSPACE)
        input_.key(WindowInput::Key::Backspace);
      else if (key == SDLK_ESCAPE)
        input_.key(WindowInput::Key::Escape);
      else if (key == SDLK_AC_BACK || (alt && key == SDLK_LEFT))
        input_.key(WindowInput::Key::Back);
      else if (key == SDLK_AC_FORWARD || (alt && key == SDLK_RIGHT))
        input_.key(WindowInput::Key::Forward);
      else if (key == SDLK_F5 && !event.key.repeat)
        input_.key(WindowInput::Key::Shake);
      else if (key == SDLK_F6 && !event.key.repeat)
        input_.key(WindowInput::Key::BackgroundToggle);
      else
        handleKey(event.key);
      break;
    }
    default: break;
  }
}

// The keys of text editing, and outside a field those that scroll.
void DesktopWindow::handleKey(const SDL_KeyboardEvent& event) {
  using Edit = WindowInput::EditKey;
  using Scroll = WindowInput::ScrollKey;
  const SDL_Keycode key = event.keysym.sym;
  const bool shift = (event.keysym.mod & KMOD_SHIFT) != 0;
  const bool ctrl = (event.keysym.mod & KMOD_CTRL) != 0;
  int x = 0, y = 0;
  SDL_GetMouseState(&x, &y);
  const ui::Point pointer = toScreen(x, y);
  auto editOrScroll = [&](Edit edit, Scroll scroll) {
    if (!input_.editKey(edit, shift)) input_.scrollKey(scroll, pointer);
  };
  if (ctrl) {
    // Quit and close, as every desktop program takes them; closing the one window quits.
    if ((key == SDLK_q || key == SDLK_w) && !event.repeat) {
      if (onClose_) onClose_();
      return;
    }
    if (key == SDLK_a) input_.editKey(Edit::SelectAll, false);
    if (key == SDLK_c || key == SDLK_INSERT) input_.editKey(Edit::Copy, false);
    if (key == SDLK_x) input_.editKey(Edit::Cut, false);
    if (key == SDLK_v) input_.editKey(Edit::Paste, false);
    // Words, and the field's own undo, as in any text field of the desktop.
    if (key == SDLK_LEFT) input_.editKey(Edit::WordLeft, shift);
    if (key == SDLK_RIGHT) input_.editKey(Edit::WordRight, shift);
    if (key == SDLK_DELETE) input_.editKey(Edit::DeleteWordForward, false);
    if (key == SDLK_z) input_.editKey(shift ? Edit::Redo : Edit::Undo, false);
    if (key == SDLK_y) input_.editKey(Edit::Redo, false);
    if (key == SDLK_HOME) editOrScroll(Edit::Home, Scroll::Top);
    if (key == SDLK_END) editOrScroll(Edit::End, Scroll::Bottom);
    return;
  }
  switch (key) {
    case SDLK_LEFT: editOrScroll(Edit::Left, Scroll::Left); break;
    case SDLK_RIGHT: editOrScroll(Edit::Right, Scroll::Right); break;
    case SDLK_UP: editOrScroll(Edit::Up, Scroll::Up); break;
    case SDLK_DOWN: editOrScroll(Edit::Down, Scroll::Down); break;
    case SDLK_HOME: editOrScroll(Edit::Home, Scroll::Top); break;
    case SDLK_END: editOrScroll(Edit::End, Scroll::Bottom); break;
    case SDLK_SPACE:
      // In a field the space is text (it comes as text input); outside one it turns a page.
      if (!input_.editedField()) input_.scrollKey(shift ? Scroll::PageUp : Scroll::PageDown, pointer);
      break;
    case SDLK_DELETE:
      if (shift)
        input_.editKey(Edit::Cut, false);
      else
        input_.editKey(Edit::Delete, false);
      break;
    case SDLK_INSERT:
      if (shift) input_.editKey(Edit::Paste, false);
      break;
    case SDLK_TAB: input_.editKey(Edit::Tab, shift); break;
    case SDLK_PAGEUP: input_.scrollKey(Scroll::PageUp, pointer); break;
    case SDLK_PAGEDOWN: input_.scrollKey(Scroll::PageDown, pointer); break;
    default: break;
  }
}

// The input method's composition: `start` counts characters into it.
void DesktopWindow::compose(const char* text, int start) {
  const std::string utf8 = text ? text : "";
  composing_ = !utf8.empty();
  size_t units = 0, bytes = 0;
  for (int i = 0; i < start && bytes < utf8.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(utf8[bytes]);
    const size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : 4;
    units += n == 4 ? 2 : 1;
    bytes += n;
  }
  input_.compose(utf8, units);
}

// What is selected in a field is the desktop's primary selection, as in any X11 program: another
// program's middle click pastes it. Set when the selection changes, and kept when it goes (the
// desktop's selection stays until another program takes it).
void DesktopWindow::followSelection() {
  const uint64_t changes = input_.editingChanges();
  if (changes == selectionChanges_) return;
  selectionChanges_ = changes;
  const auto selected = input_.selectionForPrimary();
  if (selected) SDL_SetPrimarySelectionText(selected->c_str());
}

// The caret of the field being edited blinks from its last change, as a desktop's caret does.
void DesktopWindow::followCaret() {
  const uint64_t changes = input_.editingChanges();
  const double now = foundation::RunLoop::main().time();
  if (changes != caretChanges_) {
    caretChanges_ = changes;
    caretSince_ = now;
  }
  const bool shown = std::fmod(now - caretSince_, 2 * kCaretBlinkHalf) < kCaretBlinkHalf;
  render::setCaretShown(shown);
  if (shown != caretDrawn_ && input_.editedField()) mustDraw_ = true;
}

// The window turns with the application, as a person turns the phone: landscape while a view lies
// across the screen on its side, upright again when it goes. The picture keeps its shape, centred.
void DesktopWindow::turn(int quarterTurn) {
  if (turn_ == 0) {
    SDL_GetWindowSize(window_, &uprightW_, &uprightH_);
    SDL_GetWindowPosition(window_, &uprightX_, &uprightY_);
  }
  turn_ = quarterTurn;
  int width = quarterTurn == 0 ? uprightW_ : uprightH_, height = quarterTurn == 0 ? uprightH_ : uprightW_;
  // The turned window stays on its display, whole: smaller (same shape) where the display is, and
  // moved back where it would reach past an edge.
  SDL_Rect usable{};
  const int display = std::max(0, SDL_GetWindowDisplayIndex(window_));
  const bool bounded = SDL_GetDisplayUsableBounds(display, &usable) == 0 && usable.w > 0 && usable.h > 0;
  if (bounded) {
    const double fit = std::min({1.0, double(usable.w) / width, double(usable.h) / height});
    width = std::max(1, int(width * fit));
    height = std::max(1, int(height * fit));
  }
  SDL_SetWindowSize(window_, width, height);
  if (quarterTurn == 0) {
    // Upright again where it was.
    SDL_SetWindowPosition(window_, uprightX_, uprightY_);
  } else if (bounded) {
    int x = 0, y = 0;
    SDL_GetWindowPosition(window_, &x, &y);
    x = std::clamp(x, usable.x, std::max(usable.x, usable.x + usable.w - width));
    y = std::clamp(y, usable.y, std::max(usable.y, usable.y + usable.h - height));
    SDL_SetWindowPosition(window_, x, y);
  }
  mustDraw_ = true;
}

ui::Point DesktopWindow::toScreen(int x, int y) const {
  // Into the picture on show, then back from its turn to the upright screen.
  const double px = x - dest_.x, py = y - dest_.y;
  double u = px, v = py;
  if (turn_ > 0) {
    u = dest_.h - py;
    v = px;
  } else if (turn_ < 0) {
    u = py;
    v = dest_.w - px;
  }
  return {u / drawScale_, v / drawScale_};
}

void DesktopWindow::followTextInput() {
  const auto field = input_.editedField();
  if (field && !textInput_) {
    SDL_StartTextInput();
    textInput_ = true;
  } else if (!field && textInput_) {
    SDL_StopTextInput();
    textInput_ = false;
  }
  if (field && turn_ == 0) {
    // The input method shows its candidates under the field.
    SDL_Rect at{dest_.x + int(field->x() * drawScale_), dest_.y + int(field->y() * drawScale_),
                int(field->width() * drawScale_), int(field->height() * drawScale_)};
    SDL_SetTextInputRect(&at);
  }
}

namespace {

// The smallest rectangle holding every pixel in which two pictures of one size differ; empty when
// they are the same.
SDL_Rect changedArea(const std::vector<uint32_t>& before, const std::vector<uint32_t>& after, int width, int height) {
  int top = 0, bottom = height;
  const size_t row = size_t(width) * sizeof(uint32_t);
  while (top < height && std::memcmp(&before[size_t(top) * width], &after[size_t(top) * width], row) == 0) ++top;
  if (top == height) return {0, 0, 0, 0};
  while (bottom > top && std::memcmp(&before[size_t(bottom - 1) * width], &after[size_t(bottom - 1) * width], row) == 0)
    --bottom;
  int left = width, right = 0;
  for (int y = top; y < bottom; ++y) {
    const uint32_t* a = &before[size_t(y) * width];
    const uint32_t* b = &after[size_t(y) * width];
    int x = 0;
    while (x < left && a[x] == b[x]) ++x;
    left = std::min(left, x);
    int end = width;
    while (end > right && a[end - 1] == b[end - 1]) --end;
    right = std::max(right, end);
  }
  return {left, top, std::max(0, right - left), bottom - top};
}

}  // namespace

void DesktopWindow::draw() {
  const uint64_t signature = screenSignature() ^ (caretChanges_ * 1099511628211ull);
  if (!mustDraw_ && signature == drawnSignature_) return;
  const auto started = std::chrono::steady_clock::now();
  // The surface is the window's size; a resize makes a new one.
  SDL_Surface* surface = SDL_GetWindowSurface(window_);
  if (!surface || surface->w <= 0 || surface->h <= 0) return;
  // Drawn at the size it is shown at: the upright screen fitted to the window (turned when the
  // application lies on its side).
  const double across = turn_ ? screen_.height : screen_.width, down = turn_ ? screen_.width : screen_.height;
  drawScale_ = std::max(0.05, std::min(surface->w / across, surface->h / down));
  render::RenderOptions options;
  options.scale = drawScale_;
  options.missingImagesShown = false;  // a person sees a blank where a picture is missing
  // Opaque: the screen lies over the black backdrop, so its premultiplied pixels are its colours.
  render::Canvas canvas = render::ViewRenderer(options).renderApplication();
  int stride = 0;
  const auto* pixels = reinterpret_cast<const uint32_t*>(canvas.premultipliedArgb(stride));
  const int cw = canvas.pixelWidth(), ch = canvas.pixelHeight(), words = stride / 4;
  const int fw = turn_ ? ch : cw, fh = turn_ ? cw : ch;
  frame_.resize(size_t(fw) * fh);
  if (turn_ == 0) {
    for (int y = 0; y < ch; ++y) std::memcpy(&frame_[size_t(y) * fw], pixels + size_t(y) * words, size_t(cw) * 4);
  } else {
    for (int y = 0; y < fh; ++y)
      for (int x = 0; x < fw; ++x)
        frame_[size_t(y) * fw + x] =
            turn_ > 0 ? pixels[size_t(x) * words + (cw - 1 - y)] : pixels[size_t(ch - 1 - x) * words + y];
  }
  const auto drawn = std::chrono::steady_clock::now();
  const SDL_Rect place{(surface->w - fw) / 2, (surface->h - fh) / 2, fw, fh};
  const bool whole = mustDraw_ || place.x != dest_.x || place.y != dest_.y || place.w != dest_.w ||
                     place.h != dest_.h || shown_.size() != frame_.size();
  const SDL_Rect changed = whole ? SDL_Rect{0, 0, fw, fh} : changedArea(shown_, frame_, fw, fh);
  if (changed.w > 0 && changed.h > 0) {
    if (whole) SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
    if (SDL_Surface* picture =
            SDL_CreateRGBSurfaceWithFormatFrom(frame_.data(), fw, fh, 32, fw * 4, SDL_PIXELFORMAT_ARGB8888)) {
      SDL_SetSurfaceBlendMode(picture, SDL_BLENDMODE_NONE);
      SDL_Rect from = changed;
      SDL_Rect to{place.x + changed.x, place.y + changed.y, changed.w, changed.h};
      SDL_BlitSurface(picture, &from, surface, &to);
      SDL_FreeSurface(picture);
      if (whole)
        SDL_UpdateWindowSurface(window_);
      else
        SDL_UpdateWindowSurfaceRects(window_, &to, 1);
    }
  }
  shown_.swap(frame_);
  dest_ = place;
  drawnSignature_ = signature;
  caretDrawn_ = render::caretShown();
  mustDraw_ = false;
  constexpr size_t kMostFrameTimes = 1 << 20;
  if (frameMs_.size() < kMostFrameTimes) {
    const auto now = std::chrono::steady_clock::now();
    frameMs_.push_back(std::chrono::duration<double, std::milli>(now - started).count());
    presentMs_.push_back(std::chrono::duration<double, std::milli>(now - drawn).count());
  }
}

// How long the frames took, drawn and shown: those of the start as a person first uses the window,
// the rest at the end (the figure the frame-time benchmark reads); what tells a slow window from a
// slow application.
void DesktopWindow::logFrameTimes() {
  if (frameMs_.empty()) return;
  std::vector<double> sorted = frameMs_, present = presentMs_;
  std::sort(sorted.begin(), sorted.end());
  std::sort(present.begin(), present.end());
  auto at = [](const std::vector<double>& v, double share) {
    return v[std::min(v.size() - 1, size_t(share * double(v.size())))];
  };
  const size_t late = size_t(std::count_if(sorted.begin(), sorted.end(), [](double ms) { return ms > 1000.0 / 60; }));
  char line[320];
  std::snprintf(line, sizeof line,
                "window: %s, %zu frames drawn, median %.1f ms, 95th percentile %.1f ms, slowest %.1f ms, %zu over "
                "16.7 ms; sending to the display: median %.2f ms, 95th percentile %.2f ms",
                inUse_ ? "in use" : "start-up", sorted.size(), at(sorted, 0.5), at(sorted, 0.95), sorted.back(), late,
                at(present, 0.5), at(present, 0.95));
  foundation::log::info(line);
  frameMs_.clear();
  presentMs_.clear();
}

// The process's: one desktop window per process, on its one display connection.
std::unique_ptr<DesktopWindow> openWindow_;

}  // namespace

}  // namespace window

extern "C" foundation::Result<void> tvapp_window_open(const window::WindowOptions* options,
                                                      const std::function<void()>* onClose) {
  if (!options) return foundation::Error{"no options for the window"};
  if (window::openWindow_) return {};
  auto opened = window::DesktopWindow::open(*options, onClose ? *onClose : std::function<void()>());
  if (!opened) return opened.failure();
  window::openWindow_ = std::move(*opened);
  return {};
}

extern "C" void tvapp_window_close() { window::openWindow_.reset(); }
