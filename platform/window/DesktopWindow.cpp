// The desktop window on SDL2: the phone screen as the renderer draws it, the mouse and keyboard as a
// person's finger and keys. Everything runs on the main run loop: a timer at the display's rate
// takes the window system's events and draws the screen when it changed.
#include "platform/window/WindowLibrary.h"

#include "platform/foundation/Logger.h"
#include "platform/foundation/RunLoop.h"
#include "platform/render/Canvas.h"
#include "platform/render/ViewRenderer.h"
#include "platform/ui/Screen.h"
#include "platform/window/ScreenSignature.h"
#include "platform/window/WindowInput.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>

namespace window {

namespace {

constexpr int kDefaultRefreshRate = 60;

class DesktopWindow {
 public:
  static std::unique_ptr<DesktopWindow> open(const WindowOptions& options, std::function<void()> onClose,
                                             std::string& problem);
  ~DesktopWindow();

 private:
  DesktopWindow() = default;
  void tick();
  void handle(const SDL_Event& event);
  void flushMotion();
  void draw();
  void placePicture();
  void followTextInput();
  ui::Point toScreen(int x, int y) const;

  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  double scale_ = 2;
  ui::Size screen_;                  // points
  int pictureW_ = 0, pictureH_ = 0;  // pixels of the drawn picture
  SDL_Rect dest_{};                  // where the picture goes in the window
  WindowInput input_;
  std::function<void()> onClose_;
  foundation::TimerRef timer_;
  uint64_t drawnSignature_ = 0;
  bool mustDraw_ = true;
  bool ticking_ = false;
  bool textInput_ = false;
  std::optional<ui::Point> pendingMotion_;
};

std::unique_ptr<DesktopWindow> DesktopWindow::open(const WindowOptions& options, std::function<void()> onClose,
                                                   std::string& problem) {
  if (!std::isfinite(options.scale) || options.scale < 0.25 || options.scale > 8) {
    problem = "the scale must be between 0.25 and 8";
    return nullptr;
  }
  // Linear filtering when the picture is shown smaller or larger than drawn.
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
  // A press that focuses the window is a press too, as a finger on a phone always is.
  SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
  // Without a display SDL would fall back to drawing off screen, where nobody sees the window;
  // a video driver chosen by name (SDL_VIDEODRIVER) is taken as asked.
  auto set = [](const char* name) { return std::getenv(name) && *std::getenv(name); };
  if (!set("DISPLAY") && !set("WAYLAND_DISPLAY") && !set("SDL_VIDEODRIVER")) {
    problem = "no display for a window (neither DISPLAY nor WAYLAND_DISPLAY is set)";
    return nullptr;
  }
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    problem = std::string("no display for a window: ") + SDL_GetError();
    return nullptr;
  }
  std::unique_ptr<DesktopWindow> self(new DesktopWindow);
  self->onClose_ = std::move(onClose);
  self->scale_ = options.scale;
  self->screen_ = ui::Screen::mainBounds().size;
  self->pictureW_ = std::max(1, int(std::lround(self->screen_.width * self->scale_)));
  self->pictureH_ = std::max(1, int(std::lround(self->screen_.height * self->scale_)));

  // The window is the picture's size, or smaller (same shape) where the display is smaller.
  int width = self->pictureW_, height = self->pictureH_;
  SDL_Rect usable{};
  if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0) {
    const double fit = std::min({1.0, double(usable.w) / width, double(usable.h) / height});
    width = std::max(1, int(width * fit));
    height = std::max(1, int(height * fit));
  }
  self->window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                   SDL_WINDOW_RESIZABLE);
  if (self->window_) self->renderer_ = SDL_CreateRenderer(self->window_, -1, 0);
  if (self->renderer_)
    // The renderer's own pixel layout (cairo's native-endian ARGB): the picture goes over unconverted.
    self->texture_ = SDL_CreateTexture(self->renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                       self->pictureW_, self->pictureH_);
  if (!self->texture_) {
    problem = std::string("the window cannot be made: ") + SDL_GetError();
    return nullptr;
  }
  SDL_SetTextureBlendMode(self->texture_, SDL_BLENDMODE_NONE);
  // Keys are keys until a text field is edited; then the input method turns them into text.
  SDL_StopTextInput();
  self->placePicture();

  SDL_DisplayMode mode{};
  int refresh = kDefaultRefreshRate;
  if (SDL_GetCurrentDisplayMode(0, &mode) == 0 && mode.refresh_rate > 0) refresh = mode.refresh_rate;
  render::Canvas::setShowsMissingImages(false);  // a person sees a blank where a picture is missing
  foundation::log::info(std::string("window (") + SDL_GetCurrentVideoDriver() + "): " + std::to_string(width) + "x" +
                        std::to_string(height) + " pixels, the screen drawn at scale " + std::to_string(self->scale_) +
                        ", " + std::to_string(refresh) + " Hz");
  DesktopWindow* raw = self.get();
  // Common mode: the window keeps drawing and taking events while a scroll view tracks a drag and
  // while a shell command waits.
  self->timer_ = foundation::RunLoop::main().scheduleTimer(
      1.0 / refresh, true, [raw](foundation::Timer&) { raw->tick(); }, foundation::RunLoopMode::Common);
  return self;
}

DesktopWindow::~DesktopWindow() {
  if (timer_) timer_->invalidate();
  if (texture_) SDL_DestroyTexture(texture_);
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (window_) SDL_DestroyWindow(window_);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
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
  followTextInput();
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
          placePicture();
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
        input_.press(toScreen(event.button.x, event.button.y));
      } else if (event.button.button == SDL_BUTTON_X1) {
        input_.key(WindowInput::Key::Back);  // the mouse's back button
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
    case SDL_TEXTINPUT: input_.text(event.text.text); break;
    case SDL_KEYDOWN: {
      const SDL_Keycode key = event.key.keysym.sym;
      const bool alt = (event.key.keysym.mod & KMOD_ALT) != 0;
      if (key == SDLK_RETURN || key == SDLK_KP_ENTER)
        input_.key(WindowInput::Key::Return);
      else if (key == SDLK_BACKSPACE)
        input_.key(WindowInput::Key::Backspace);
      else if (key == SDLK_ESCAPE || key == SDLK_AC_BACK || (alt && key == SDLK_LEFT))
        input_.key(WindowInput::Key::Back);
      else if (key == SDLK_F5 && !event.key.repeat)
        input_.key(WindowInput::Key::Shake);
      else if (key == SDLK_F6 && !event.key.repeat)
        input_.key(WindowInput::Key::BackgroundToggle);
      break;
    }
    default: break;
  }
}

// The picture keeps its shape in the window, centred, with bars where the window is wider or taller.
void DesktopWindow::placePicture() {
  int w = 0, h = 0;
  if (SDL_GetRendererOutputSize(renderer_, &w, &h) != 0 || w <= 0 || h <= 0) SDL_GetWindowSize(window_, &w, &h);
  const double fit = std::min(double(w) / pictureW_, double(h) / pictureH_);
  dest_.w = std::max(1, int(std::lround(pictureW_ * fit)));
  dest_.h = std::max(1, int(std::lround(pictureH_ * fit)));
  dest_.x = (w - dest_.w) / 2;
  dest_.y = (h - dest_.h) / 2;
}

ui::Point DesktopWindow::toScreen(int x, int y) const {
  // Mouse positions are in the window's coordinates, which differ from the renderer's pixels on a
  // display that scales windows.
  int windowW = 0, windowH = 0, outputW = 0, outputH = 0;
  SDL_GetWindowSize(window_, &windowW, &windowH);
  double px = x, py = y;
  if (SDL_GetRendererOutputSize(renderer_, &outputW, &outputH) == 0 && windowW > 0 && windowH > 0) {
    px = x * double(outputW) / windowW;
    py = y * double(outputH) / windowH;
  }
  return {(px - dest_.x) * screen_.width / dest_.w, (py - dest_.y) * screen_.height / dest_.h};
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
  if (field) {
    // The input method shows its candidates under the field.
    SDL_Rect at{dest_.x + int(field->x() * dest_.w / screen_.width),
                dest_.y + int(field->y() * dest_.h / screen_.height), int(field->width() * dest_.w / screen_.width),
                int(field->height() * dest_.h / screen_.height)};
    SDL_SetTextInputRect(&at);
  }
}

void DesktopWindow::draw() {
  const uint64_t signature = screenSignature();
  if (!mustDraw_ && signature == drawnSignature_) return;
  render::RenderOptions options;
  options.scale = scale_;
  // Opaque: the screen lies over the black backdrop, so its premultiplied pixels are its colours.
  render::Canvas canvas = render::ViewRenderer(options).renderApplication();
  if (canvas.pixelWidth() == pictureW_ && canvas.pixelHeight() == pictureH_) {
    int stride = 0;
    const uint8_t* pixels = canvas.premultipliedArgb(stride);
    SDL_UpdateTexture(texture_, nullptr, pixels, stride);
  }
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  SDL_RenderCopy(renderer_, texture_, nullptr, &dest_);
  SDL_RenderPresent(renderer_);
  drawnSignature_ = signature;
  mustDraw_ = false;
}

std::unique_ptr<DesktopWindow> openWindow_;

}  // namespace

}  // namespace window

extern "C" bool tvapp_window_open(const window::WindowOptions* options, const std::function<void()>* onClose,
                                  std::string* problem) {
  if (!options || !problem) return false;
  if (window::openWindow_) return true;
  window::openWindow_ = window::DesktopWindow::open(*options, onClose ? *onClose : std::function<void()>(), *problem);
  return window::openWindow_ != nullptr;
}

extern "C" void tvapp_window_close() { window::openWindow_.reset(); }
