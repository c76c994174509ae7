/*
 * Brings camera pictures to code scanners, previews and movie recordings. A real camera is read on
 * a thread of its own into a CameraFeed, which keeps the latest picture for previews, passes
 * pictures to a movie being filmed and hands brightness copies to the scanners. Without a real
 * camera, Camera::show delivers pictures to the running sessions, and previews draw a numbered
 * pattern. Each MetadataOutput decodes on its SerialQueue and calls its delegate there. Inputs go
 * in before startRunning, which does nothing without one; stopping clears the outputs' active
 * flags, so pictures still queued are dropped.
 */
#include "platform/media/CaptureSession.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/LibraryLoader.h"
#include "platform/foundation/Logger.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/ServiceHost.h"
#include "platform/media/CameraFeed.h"
#include "platform/media/CameraPattern.h"
#include "platform/media/CaptureBackend.h"
#include "platform/media/SoundCapture.h"
#include "platform/ui/Color.h"
#include "platform/ui/Image.h"

#include <zbar.h>

// Read as C++, zbar.h puts its C interface into a namespace.
using namespace zbar;

#include <algorithm>
#include <chrono>
#include <cmath>
#include <type_traits>

namespace media {

namespace {

// The process's: queues' threads may finish their tasks after the application object that
// started them has ended, so the count outlives every one of them.
std::atomic<int64_t> gPendingTasks{0};

// A new enumerator needs its case here: to zbar's configuration call ZBAR_NONE stands for all
// symbologies, so falling through would switch on every one of them.
zbar_symbol_type_t zbarType(MetadataObjectType type) {
  switch (type) {
    case MetadataObjectType::QRCode: return ZBAR_QRCODE;
    case MetadataObjectType::EAN13: return ZBAR_EAN13;
    case MetadataObjectType::EAN8: return ZBAR_EAN8;
    case MetadataObjectType::Code128: return ZBAR_CODE128;
  }
  return ZBAR_NONE;
}

// zbar and the eighteen libraries it pulls in (X11, xcb, dbus, v4l2, systemd …) are loaded by the
// first picture a scanner looks at, not by every start of the program: an empty program linked with
// zbar started three times slower than one without. Decoding calls zbar through this table.
struct ZbarLibrary {
  // The types come from zbar's own header, so a call through the table is checked like a direct
  // one. decltype does not evaluate its operand, so naming the functions here makes no link to the
  // library.
  decltype(&zbar_image_scanner_create) image_scanner_create;
  decltype(&zbar_image_scanner_set_config) image_scanner_set_config;
  decltype(&zbar_image_scanner_destroy) image_scanner_destroy;
  decltype(&zbar_image_create) image_create;
  decltype(&zbar_image_set_format) image_set_format;
  decltype(&zbar_image_set_size) image_set_size;
  decltype(&zbar_image_set_data) image_set_data;
  decltype(&zbar_image_destroy) image_destroy;
  decltype(&zbar_scan_image) scan_image;
  decltype(&zbar_image_first_symbol) image_first_symbol;
  decltype(&zbar_symbol_next) symbol_next;
  decltype(&zbar_symbol_get_type) symbol_get_type;
  decltype(&zbar_symbol_get_data) symbol_get_data;
  decltype(&zbar_symbol_get_data_length) symbol_get_data_length;
  decltype(&zbar_symbol_get_loc_size) symbol_get_loc_size;
  decltype(&zbar_symbol_get_loc_x) symbol_get_loc_x;
  decltype(&zbar_symbol_get_loc_y) symbol_get_loc_y;
};

// Loaded once, from any scanner's queue. An installation without zbar finds no codes and says so
// once in the log; the camera and everything else keep working.
const ZbarLibrary* zbarLibrary() {
  // The initialisation of a local static runs once even when several queues arrive together; the
  // others wait for it. A failure is kept as well, so loading is not tried again.
  static const std::optional<ZbarLibrary> library = []() -> std::optional<ZbarLibrary> {
    auto loaded = foundation::loadLibrary("libzbar.so.0");
    if (!loaded) {
      foundation::log::error("the code scanner's library cannot be loaded, no codes are found: " + loaded.error());
      return std::nullopt;
    }
    void* handle = *loaded;
    ZbarLibrary z{};
    bool complete = true;
    // Each slot's own type is deduced, and the looked-up address is cast to it. A missing symbol
    // does not end the binding, so the log names each one that is absent.
    auto bind = [&](auto& slot, const char* symbol) {
      slot = reinterpret_cast<std::remove_reference_t<decltype(slot)>>(foundation::librarySymbol(handle, symbol));
      if (!slot) {
        foundation::log::error(std::string("the code scanner's library has no ") + symbol + ", no codes are found");
        complete = false;
      }
    };
// The member's name supplies both the slot and the symbol: image_create fills z.image_create from
// "zbar_image_create". Members must therefore be named exactly as in zbar, without the prefix.
#define TVAPP_BIND_ZBAR(member) bind(z.member, "zbar_" #member)
    TVAPP_BIND_ZBAR(image_scanner_create);
    TVAPP_BIND_ZBAR(image_scanner_set_config);
    TVAPP_BIND_ZBAR(image_scanner_destroy);
    TVAPP_BIND_ZBAR(image_create);
    TVAPP_BIND_ZBAR(image_set_format);
    TVAPP_BIND_ZBAR(image_set_size);
    TVAPP_BIND_ZBAR(image_set_data);
    TVAPP_BIND_ZBAR(image_destroy);
    TVAPP_BIND_ZBAR(scan_image);
    TVAPP_BIND_ZBAR(image_first_symbol);
    TVAPP_BIND_ZBAR(symbol_next);
    TVAPP_BIND_ZBAR(symbol_get_type);
    TVAPP_BIND_ZBAR(symbol_get_data);
    TVAPP_BIND_ZBAR(symbol_get_data_length);
    TVAPP_BIND_ZBAR(symbol_get_loc_size);
    TVAPP_BIND_ZBAR(symbol_get_loc_x);
    TVAPP_BIND_ZBAR(symbol_get_loc_y);
#undef TVAPP_BIND_ZBAR
    // A table with a hole is refused whole, which is why decode can call its members without
    // testing each one.
    if (!complete) return std::nullopt;
    return z;
  }();
  return library ? &*library : nullptr;
}

// The way back from zbarType. A symbology without an enumerator here answers none, and decode
// skips it.
std::optional<MetadataObjectType> typeOfZbar(zbar_symbol_type_t type) {
  switch (type) {
    case ZBAR_QRCODE: return MetadataObjectType::QRCode;
    case ZBAR_EAN13: return MetadataObjectType::EAN13;
    case ZBAR_EAN8: return MetadataObjectType::EAN8;
    case ZBAR_CODE128: return MetadataObjectType::Code128;
    default: return std::nullopt;
  }
}

}  // namespace

// --- SerialQueue ---------------------------------------------------------------------------------

SerialQueue::SerialQueue(std::string label)
    : label_(std::move(label)), core_(std::make_shared<Core>()), thread_([core = core_] { run(core); }) {}

// Joining waits for the queued tasks too, since run leaves only when the queue is empty.
// Destroying a queue from another thread can thus take as long as its remaining tasks.
SerialQueue::~SerialQueue() {
  {
    // The flag is set under the mutex so that it cannot change between the worker's test of its
    // condition and its going to sleep, which would lose the wake-up and leave join waiting.
    std::lock_guard lock(core_->mutex);
    core_->stopping = true;
  }
  core_->wake.notify_all();
  // The last owner may be a task of this very queue (a callback that held it): then the thread
  // finishes the queued tasks by itself.
  if (isCurrent())
    thread_.detach();
  else
    thread_.join();
}

void SerialQueue::async(std::function<void()> task) {
  // An empty function is dropped before it is counted; calling it on the worker would throw.
  if (!task) return;
  // Counted before the task can be seen by the worker. The other way round, a quick task could
  // lower the count first, and pendingEverywhere would miss it or go below zero.
  ++gPendingTasks;
  {
    std::lock_guard lock(core_->mutex);
    core_->tasks.push_back(std::move(task));
  }
  core_->wake.notify_one();
}

int64_t SerialQueue::pendingEverywhere() { return gPendingTasks.load(); }

// Works on the shared core alone and never touches the SerialQueue object, which may be destroyed
// by the very task that is running.
void SerialQueue::run(const std::shared_ptr<Core>& core) {
  for (;;) {
    std::function<void()> task;
    {
      std::unique_lock lock(core->mutex);
      core->wake.wait(lock, [&] { return core->stopping || !core->tasks.empty(); });
      // Emptiness is tested, not the stopping flag: when both are true of a stopping queue the
      // thread ends, and while tasks remain they are still run in order.
      if (core->tasks.empty()) return;
      task = std::move(core->tasks.front());
      core->tasks.pop_front();
    }
    // Run without the mutex, so that a task may call async on its own queue. A task must not
    // throw: an exception leaving the thread's function ends the process.
    task();
    // What the task captured is released before the count falls, so whoever sees zero knows those
    // objects have been let go. If the last reference to the queue was among them, its destructor
    // runs here, on its own thread, and detaches.
    task = nullptr;
    --gPendingTasks;
  }
}

// --- Frames and codes ----------------------------------------------------------------------------

std::optional<CameraFrame> CameraFrame::fromImage(const ui::Image& image) {
  const auto& rgba = image.rgba();
  const int w = image.pixelWidth(), h = image.pixelHeight();
  // A buffer shorter than four bytes a pixel counts as empty too, since the loop below reads by
  // index. The product is formed in size_t so that large sides do not overflow an int.
  if (w <= 0 || h <= 0 || rgba.size() < static_cast<size_t>(w) * static_cast<size_t>(h) * 4) return std::nullopt;
  CameraFrame frame;
  frame.width = w;
  frame.height = h;
  frame.luma.resize(static_cast<size_t>(w) * static_cast<size_t>(h));
  for (size_t i = 0; i < frame.luma.size(); ++i) {
    const uint8_t* p = &rgba[i * 4];
    // Weights in thousandths that add up to 1000, so the result stays within 0 to 255. Pure red
    // gives 255 * 299 / 1000 = 76.
    const int y = (p[0] * 299 + p[1] * 587 + p[2] * 114) / 1000;
    // Laid over white by the alpha: that red at alpha 128 becomes (76 * 128 + 255 * 127) / 255 =
    // 165, while alpha 0 gives 255 and alpha 255 leaves 76.
    frame.luma[i] = static_cast<uint8_t>((y * p[3] + 255 * (255 - p[3])) / 255);
  }
  return frame;
}

std::string metadataObjectTypeName(MetadataObjectType type) {
  switch (type) {
    case MetadataObjectType::QRCode: return "org.iso.QRCode";
    case MetadataObjectType::EAN13: return "org.gs1.EAN-13";
    case MetadataObjectType::EAN8: return "org.gs1.EAN-8";
    case MetadataObjectType::Code128: return "org.iso.Code128";
  }
  return "";
}

// --- MetadataOutput ------------------------------------------------------------------------------

void MetadataOutput::setMetadataObjectsDelegate(std::weak_ptr<MetadataOutputObjectsDelegate> delegate,
                                                std::shared_ptr<SerialQueue> queue) {
  std::lock_guard lock(mutex_);
  delegate_ = std::move(delegate);
  queue_ = std::move(queue);
}

void MetadataOutput::setMetadataObjectTypes(std::vector<MetadataObjectType> types) {
  std::lock_guard lock(mutex_);
  types_ = std::move(types);
}

std::vector<MetadataObjectType> MetadataOutput::metadataObjectTypes() const {
  std::lock_guard lock(mutex_);
  return types_;
}

void MetadataOutput::setRectOfInterest(const ui::Rect& rect) {
  std::lock_guard lock(mutex_);
  rect_ = rect;
}

ui::Rect MetadataOutput::rectOfInterest() const {
  std::lock_guard lock(mutex_);
  return rect_;
}

// Cuts the rectangle of interest out of the picture, has zbar scan the cut, and turns the
// positions found back into fractions of the whole picture. The scanner is made for each call, so
// calls on several threads share none.
std::vector<MetadataObject> MetadataOutput::decode(const CameraFrame& frame) const {
  std::vector<MetadataObject> found;
  // Copies taken through the locking getters: the settings may be changed during the scan without
  // touching it, and the mutex is not held while zbar works.
  const std::vector<MetadataObjectType> types = metadataObjectTypes();
  const ui::Rect rect = rectOfInterest();
  if (types.empty() || frame.width <= 0 || frame.height <= 0 ||
      frame.luma.size() < static_cast<size_t>(frame.width) * static_cast<size_t>(frame.height))
    return found;
  // The rectangle of interest in pixels, held inside the picture.
  auto clampTo = [](double v, int limit) { return static_cast<int>(std::clamp(std::lround(v), 0L, long(limit))); };
  // Each edge is clamped by itself, so a rectangle reaching outside is cut and not shifted: x -0.1
  // and width 0.5 in a 640 pixel picture give the edges -64 and 256, held to 0 and 256.
  const int x0 = clampTo(rect.x() * frame.width, frame.width);
  const int y0 = clampTo(rect.y() * frame.height, frame.height);
  const int x1 = clampTo((rect.x() + rect.width()) * frame.width, frame.width);
  const int y1 = clampTo((rect.y() + rect.height()) * frame.height, frame.height);
  const int w = x1 - x0, h = y1 - y0;
  // A rectangle wholly outside has both edges clamped to the same limit and ends here with no
  // codes.
  if (w <= 0 || h <= 0) return found;
  // The rows are packed without gaps, because zbar is told only a width and a height and takes
  // each row to start right after the one before.
  std::vector<uint8_t> crop(static_cast<size_t>(w) * static_cast<size_t>(h));
  for (int row = 0; row < h; ++row)
    std::copy_n(&frame.luma[static_cast<size_t>(y0 + row) * static_cast<size_t>(frame.width) + static_cast<size_t>(x0)],
                w, &crop[static_cast<size_t>(row) * static_cast<size_t>(w)]);

  const ZbarLibrary* z = zbarLibrary();
  if (!z) return found;
  zbar_image_scanner_t* scanner = z->image_scanner_create();
  // A new scanner has symbologies switched on by default, so all are switched off first and the
  // wanted ones on after. In the other order nothing would be left enabled.
  z->image_scanner_set_config(scanner, ZBAR_NONE, ZBAR_CFG_ENABLE, 0);
  for (MetadataObjectType type : types) z->image_scanner_set_config(scanner, zbarType(type), ZBAR_CFG_ENABLE, 1);
  zbar_image_t* image = z->image_create();
  z->image_set_format(image, zbar_fourcc('Y', '8', '0', '0'));
  z->image_set_size(image, static_cast<unsigned>(w), static_cast<unsigned>(h));
  // With no cleanup handler zbar neither copies nor frees the bytes, so crop has to stay alive and
  // unchanged until image_destroy below.
  z->image_set_data(image, crop.data(), crop.size(), nullptr);
  if (z->scan_image(scanner, image) > 0) {
    for (const zbar_symbol_t* symbol = z->image_first_symbol(image); symbol; symbol = z->symbol_next(symbol)) {
      auto type = typeOfZbar(z->symbol_get_type(symbol));
      // The result is held to the types asked for even if zbar reports a symbol of another kind.
      if (!type || std::find(types.begin(), types.end(), *type) == types.end()) continue;
      MetadataObject object;
      object.type = *type;
      // Taken by length and not as a C string, since a code's data may contain zero bytes.
      object.stringValue.assign(z->symbol_get_data(symbol), z->symbol_get_data_length(symbol));
      const unsigned points = z->symbol_get_loc_size(symbol);
      if (points > 0) {
        // The minima start at the far edges and the maxima at zero, so the first point replaces
        // them. A symbol without points keeps its default bounds.
        int minX = w, minY = h, maxX = 0, maxY = 0;
        for (unsigned i = 0; i < points; ++i) {
          minX = std::min(minX, z->symbol_get_loc_x(symbol, i));
          maxX = std::max(maxX, z->symbol_get_loc_x(symbol, i));
          minY = std::min(minY, z->symbol_get_loc_y(symbol, i));
          maxY = std::max(maxY, z->symbol_get_loc_y(symbol, i));
        }
        // zbar's points count from the corner of the cut, so its offset is added before dividing
        // by the whole picture. With x0 160 and points from 40 to 200 in a 640 pixel width, x is
        // 200 / 640 = 0.3125 and the width 160 / 640 = 0.25.
        object.bounds = ui::Rect(double(x0 + minX) / frame.width, double(y0 + minY) / frame.height,
                                 double(maxX - minX) / frame.width, double(maxY - minY) / frame.height);
      }
      found.push_back(std::move(object));
    }
  }
  // Text and positions have been copied out by now; the symbols are not to be used once the image
  // is gone.
  z->image_destroy(image);
  z->image_scanner_destroy(scanner);
  return found;
}

// Only queues the work, so the thread that brings the picture does not wait for decoding. The
// shared picture stays alive until its task is done.
void MetadataOutput::receive(const std::shared_ptr<const CameraFrame>& frame) {
  std::shared_ptr<SerialQueue> queue;
  {
    std::lock_guard lock(mutex_);
    queue = queue_;
  }
  // Without a queue, or outside a running session, the picture is dropped and not kept for later.
  if (!queue || !active_) return;
  // Held weakly, so pictures waiting in the queue do not keep a discarded output alive.
  std::weak_ptr<MetadataOutput> weak = weak_from_this();
  queue->async([weak, frame] {
    auto self = weak.lock();
    // A session stopped after the picture was taken delivers nothing more.
    if (!self || !self->active_) return;
    std::vector<MetadataObject> objects = self->decode(*frame);
    std::shared_ptr<MetadataOutputObjectsDelegate> delegate;
    {
      // Read when the task runs, not when the picture came, so a delegate set in the meantime is
      // the one told. The lock ends before the call below, which lets the delegate change this
      // output's settings without locking the mutex twice.
      std::lock_guard lock(self->mutex_);
      delegate = self->delegate_.lock();
    }
    if (!delegate) return;
    delegate->captureOutputDidOutputMetadataObjects(*self, objects);
    // The delegate is a screen or a service of the main thread: the reference taken here is given
    // back there, so that the last one never goes on this queue.
    foundation::RunLoop::postToMain([held = std::move(delegate)] {});
  });
}

// --- Devices and sessions ------------------------------------------------------------------------

namespace {
// The process's, for the same reason as gPendingTasks: answers come on worker threads.
std::atomic<int64_t> gPendingAnswers{0};
}  // namespace

// The sensor sees LandscapeRight upright, so that is the zero the other turns are counted from.
int rotationForOrientation(VideoOrientation orientation) {
  switch (orientation) {
    case VideoOrientation::Portrait: return 90;
    case VideoOrientation::PortraitUpsideDown: return 270;
    case VideoOrientation::LandscapeRight: return 0;
    case VideoOrientation::LandscapeLeft: return 180;
  }
  return 0;
}

std::shared_ptr<CaptureDevice> CaptureDevice::defaultDevice() { return defaultDeviceWithMediaType(MediaType::Video); }

std::shared_ptr<CaptureDevice> CaptureDevice::defaultDeviceWithMediaType(MediaType type) {
  // The video side must be named: Camera::device answers null for a camera of unspecified
  // position. The microphone has no side.
  return Camera::shared().device(
      type, type == MediaType::Video ? CaptureDevicePosition::Back : CaptureDevicePosition::Unspecified);
}

std::vector<std::shared_ptr<CaptureDevice>> CaptureDevice::devicesWithMediaType(MediaType type) {
  std::vector<std::shared_ptr<CaptureDevice>> devices;
  auto& camera = Camera::shared();
  if (type == MediaType::Video && captureBackend() == CaptureBackend::Devices) {
    // Only two have a side: the first is taken as the back camera, the second as the front one.
    for (auto position : {CaptureDevicePosition::Back, CaptureDevicePosition::Front})
      if (auto device = camera.device(MediaType::Video, position)) devices.push_back(device);
    return devices;
  }
  if (type == MediaType::Audio) {
    // The microphone is listed whether or not access to it is granted;
    // authorizationStatusForMediaType tells that.
    devices.push_back(camera.device(MediaType::Audio, CaptureDevicePosition::Unspecified));
  } else {
    for (auto position : {CaptureDevicePosition::Back, CaptureDevicePosition::Front})
      if (auto device = camera.device(MediaType::Video, position)) devices.push_back(device);
  }
  return devices;
}

AuthorizationStatus CaptureDevice::authorizationStatusForMediaType(MediaType type) {
  auto& camera = Camera::shared();
  // A desktop without a camera answers as a phone whose camera may not be used.
  if (type == MediaType::Video && captureBackend() == CaptureBackend::Devices && listCameraInputs().empty())
    return AuthorizationStatus::Denied;
  if (type == MediaType::Video) return camera.cameraAuthorization();
  // The microphone knows only yes or no; unlike the camera it never answers NotDetermined.
  return camera.microphoneGranted() ? AuthorizationStatus::Authorized : AuthorizationStatus::Denied;
}

void CaptureDevice::requestAccessForMediaType(MediaType type, std::function<void(bool)> handler) {
  auto& camera = Camera::shared();
  // Settled on the calling thread, so the answering thread does not touch the Camera, which
  // belongs to the application object and may end before it. A camera not yet decided about counts
  // as granted here; Denied and Restricted refuse.
  bool granted = type == MediaType::Video ? camera.cameraAuthorization() == AuthorizationStatus::Authorized ||
                                                camera.cameraAuthorization() == AuthorizationStatus::NotDetermined
                                          : camera.microphoneGranted();
  const bool devices = captureBackend() == CaptureBackend::Devices;
  if (devices && type == MediaType::Video && listCameraInputs().empty()) granted = false;
  // The desktop's microphone is there when it opens: tried on the answering thread, then closed.
  const bool tryMicrophone = devices && type == MediaType::Audio && granted;
  // Raised before the thread starts and lowered after the handler has returned, so a count of zero
  // means that the handlers asked for so far have finished.
  ++gPendingAnswers;
  std::thread([handler = std::move(handler), granted, tryMicrophone] {
    bool answer = granted;
    if (tryMicrophone) {
      // The samples are thrown away; only whether the device opens matters. The capture lives in
      // this block alone, so the microphone is free again when the handler runs and wants to open
      // it.
      auto opened = openSoundCapture(
          8000, [](void*, const int16_t*, size_t) {}, nullptr);
      if (!opened) foundation::log::info("no microphone: " + opened.error());
      answer = static_cast<bool>(opened);
    }
    // Runs on the detached thread: a handler that touches the screen has to post to the main
    // thread itself.
    if (handler) handler(answer);
    --gPendingAnswers;
  }).detach();
}

foundation::Result<void> CaptureDevice::lockForConfiguration() {
  // A plain flag, neither counted nor waited for: a second lock fails at once, and a single unlock
  // releases the device whoever calls it.
  if (locked_) return foundation::Error{"the device is already locked"};
  locked_ = true;
  return {};
}

// Refusal is only logged; the setters return nothing, so their callers are not told that the value
// stayed as it was.
bool CaptureDevice::mayChange(const char* what) const {
  if (locked_) return true;
  foundation::log::error(std::string("a capture device's ") + what + " was set without locking it for configuration");
  return false;
}

void CaptureDevice::setFocusMode(FocusMode mode) {
  // The lock is tested first, so an unlocked device is logged whatever the mode. An unsupported
  // mode, such as ContinuousAutoFocus on the front camera, is passed over without a log line.
  if (mayChange("focus mode") && isFocusModeSupported(mode)) focus_ = mode;
}
void CaptureDevice::setExposureMode(ExposureMode mode) {
  if (mayChange("exposure mode") && isExposureModeSupported(mode)) exposure_ = mode;
}
void CaptureDevice::setTorchMode(TorchMode mode) {
  // Without a torch the mode stays Off. The desktop's cameras are made with neither torch nor
  // flash, so for them this changes nothing.
  if (mayChange("torch mode") && hasTorch_) torch_ = mode;
}
void CaptureDevice::setFlashMode(FlashMode mode) {
  if (mayChange("flash mode") && hasFlash_) flash_ = mode;
}

CaptureDeviceInput::Made CaptureDeviceInput::deviceInputWithDevice(const std::shared_ptr<CaptureDevice>& device) {
  if (!device) return {nullptr, "无法使用相机"};
  // Availability is asked for cameras alone; a microphone's input is made without a check here.
  if (device->mediaType() == MediaType::Video && !Camera::shared().isAvailable()) return {nullptr, "无法使用相机"};
  return {std::make_shared<CaptureDeviceInput>(device), {}};
}

CaptureSession::~CaptureSession() {
  // The reading thread is joined before anything else goes. Weak references to the session have
  // expired by now, so a failure it has posted to the main thread finds no session and does
  // nothing.
  stopFeed();
  // Others may hold the outputs longer than the session lives; an inactive one ignores the
  // pictures still in its queue.
  for (auto& output : outputs_) output->active_ = false;
  for (auto& output : movieOutputs_)
    if (output->isRecording()) output->stopRecording();
  // The screen that held the session ends with its application object, whose camera, when one was
  // made, is still there.
  if (auto* camera = foundation::ServiceHost::current().existing<Camera>()) camera->sessionStopped(this);
}

// One camera and one microphone: a second of the same kind is refused, not exchanged for the
// first.
bool CaptureSession::canAddInput(const std::shared_ptr<CaptureDeviceInput>& input) const {
  if (!input || !input->device()) return false;
  return input->device()->mediaType() == MediaType::Video ? !input_ : !audioInput_;
}

bool CaptureSession::addInput(const std::shared_ptr<CaptureDeviceInput>& input) {
  if (!canAddInput(input)) return false;
  (input->device()->mediaType() == MediaType::Video ? input_ : audioInput_) = input;
  return true;
}

bool CaptureSession::addOutput(const std::shared_ptr<MetadataOutput>& output) {
  // The same output twice would look at each picture twice, so a duplicate is refused.
  if (!output || std::find(outputs_.begin(), outputs_.end(), output) != outputs_.end()) return false;
  outputs_.push_back(output);
  if (running_) output->active_ = true;
  if (feed_) {
    // The reading thread walks this list under the same mutex, so an output can join while the
    // camera is running.
    std::lock_guard lock(feed_->mutex);
    feed_->scanners.push_back(output);
  }
  return true;
}

bool CaptureSession::addOutput(const std::shared_ptr<MovieFileOutput>& output) {
  // One movie output a session, and one session an output. The link is weak, so an output whose
  // session has ended can be added to another.
  if (!output || !movieOutputs_.empty() || output->session_.lock()) return false;
  movieOutputs_.push_back(output);
  output->session_ = weak_from_this();
  return true;
}

std::shared_ptr<CaptureDevice> CaptureSession::videoDevice() const { return input_ ? input_->device() : nullptr; }
std::shared_ptr<CaptureDevice> CaptureSession::audioDevice() const {
  return audioInput_ ? audioInput_->device() : nullptr;
}

void CaptureSession::startRunning() {
  if (running_ || (!input_ && !audioInput_)) return;
  // Flags come before the feed: a picture that reached an output not yet active would be dropped.
  // Repeated starts return above, so a session is neither entered twice nor given two reading
  // threads.
  running_ = true;
  for (auto& output : outputs_) output->active_ = true;
  // shared_from_this needs the session to be owned by a shared_ptr; one built on the stack would
  // throw here.
  Camera::shared().sessionStarted(shared_from_this());
  if (input_ && !input_->device()->input().empty()) startFeed();
}

void CaptureSession::stopRunning() {
  if (!running_) return;
  // Cleared first, along with the outputs' flags, so that pictures already queued are not reported
  // while the recordings and the feed are being ended.
  running_ = false;
  for (auto& output : outputs_) output->active_ = false;
  for (auto& output : movieOutputs_)
    if (output->isRecording()) output->stopRecording();
  stopFeed();
  if (auto* camera = foundation::ServiceHost::current().existing<Camera>()) camera->sessionStopped(this);
}

namespace {

// The brightness of an RGBA picture, for the code scanners.
std::shared_ptr<const CameraFrame> lumaOf(const VideoFrame& picture) {
  // Alpha is not looked at here, unlike in CameraFrame::fromImage. The picture must hold four
  // bytes for each pixel; a pixel of 200, 100, 50 becomes 124200 / 1000 = 124.
  auto frame = std::make_shared<CameraFrame>();
  frame->width = picture.width;
  frame->height = picture.height;
  frame->luma.resize(static_cast<size_t>(picture.width) * static_cast<size_t>(picture.height));
  for (size_t i = 0; i < frame->luma.size(); ++i) {
    const uint8_t* p = &picture.rgba[i * 4];
    frame->luma[i] = static_cast<uint8_t>((p[0] * 299 + p[1] * 587 + p[2] * 114) / 1000);
  }
  return frame;
}

// The reading thread: pictures until the session stops or the camera fails.
void readCamera(const std::shared_ptr<CameraFeed>& feed, const std::string& name,
                const std::weak_ptr<CaptureSession>& session) {
  // Seconds between scanned pictures, so at most five a second are decoded however fast the camera
  // is.
  constexpr double kScanInterval = 0.2;
  std::string error;
  VideoCodec* codec = videoCodec();
  // Opened on this thread, so a slow camera does not hold up startRunning. A failure is therefore
  // not returned there but reported through cameraFailed.
  std::unique_ptr<CameraInput> input = codec ? codec->openCamera(name, kCameraWidth, kCameraHeight, error) : nullptr;
  if (!codec) error = "the media library cannot be loaded";
  if (input) {
    {
      std::lock_guard lock(feed->mutex);
      feed->input = input.get();
    }
    // stopFeed may have come before the input was entered above and found nothing to interrupt.
    // Without this second look, next could go on waiting for a picture while stopFeed waits in
    // join.
    if (feed->stopping) input->interrupt();
    double lastScan = -1;
    const auto started = std::chrono::steady_clock::now();
    for (;;) {
      // A new picture each time: the previous one may still be on the screen or in the movie, so
      // its bytes must not be overwritten.
      auto picture = std::make_shared<VideoFrame>();
      double seconds = 0;
      if (!input->next(picture->rgba, seconds, error)) {
        if (error.empty()) error = "the camera's pictures have ended";
        break;
      }
      picture->width = kCameraWidth;
      picture->height = kCameraHeight;
      // The time of arrival on the steady clock, counted from the opening of the camera; the value
      // that next puts into seconds is not used.
      picture->time = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
      std::vector<std::shared_ptr<MetadataOutput>> scanners;
      {
        std::lock_guard lock(feed->mutex);
        feed->latest = picture;
        ++feed->sequence;
        if (feed->movie) fileCameraPicture(feed->movie, picture, picture->time);
        if (lastScan < 0 || picture->time - lastScan >= kScanInterval)
          for (auto& weak : feed->scanners)
            if (auto scanner = weak.lock()) scanners.push_back(std::move(scanner));
      }
      // A few pictures a second are enough to find a code; each is looked at on its scanner's queue.
      if (!scanners.empty()) {
        // Moved on only when someone received the picture. While there are no scanners it stays
        // below zero, so an output added later gets the very next picture instead of waiting out
        // the interval.
        lastScan = picture->time;
        // Converted once and shared, as the scanners only read it.
        auto luma = lumaOf(*picture);
        for (auto& scanner : scanners) CameraFeed::scan(*scanner, luma);
      }
    }
    // The pointer is withdrawn under the mutex while the input still lives, so stopFeed cannot
    // interrupt one that has been destroyed.
    std::lock_guard lock(feed->mutex);
    feed->input = nullptr;
  }
  // An end that was asked for is no failure: nothing is logged and no notification goes out.
  if (feed->stopping) return;
  foundation::log::error("the camera " + name + " stopped: " + error);
  // The feed's address serves only to be compared in cameraFailed and is not followed, so the feed
  // may be gone by the time this runs.
  foundation::RunLoop::postToMain([session, error, from = feed.get()] {
    if (auto s = session.lock()) s->cameraFailed(from, error);
  });
}

}  // namespace

void CaptureSession::startFeed() {
  if (feed_) return;
  runtimeError_.clear();
  feed_ = std::make_shared<CameraFeed>();
  for (auto& output : outputs_) feed_->scanners.push_back(output);
  // The thread shares the feed but holds the session weakly. A strong reference would keep a
  // dropped session, and with it the open camera, alive until the camera failed.
  feed_->thread = std::thread(
      [feed = feed_, name = input_->device()->input(), weak = weak_from_this()] { readCamera(feed, name, weak); });
}

void CaptureSession::stopFeed() {
  if (!feed_) return;
  // Taken out of the member first, so the session has no feed from here on, while this reference
  // keeps it until the thread has been joined.
  auto feed = std::move(feed_);
  {
    std::lock_guard lock(feed->mutex);
    feed->stopping = true;
    if (feed->input) feed->input->interrupt();
  }
  // Joined after the lock is released, because the reading thread takes the same mutex on its way
  // out; holding it here would block both.
  if (feed->thread.joinable()) feed->thread.join();
  preview_.reset();
  previewSource_ = -1;
}

void CaptureSession::cameraFailed(const CameraFeed* feed, const std::string& error) {
  // A feed stopped since is not this session's camera any more.
  if (!running_ || !feed_ || feed_.get() != feed) return;
  // The session still counts as running, and previews keep the last picture. The feed, whose
  // thread is ending, stays until stopRunning joins it.
  runtimeError_ = error;
  // What was filmed is kept: the movie ends here as a stop would end it.
  for (auto& output : movieOutputs_)
    if (output->isRecording()) output->stopRecording();
  // Posted last, so an observer finds the reason set and the recordings already told to stop, and
  // may itself stop the session.
  foundation::NotificationCenter::defaultCenter().post(kCaptureSessionRuntimeErrorNotification, error, nullptr, this);
}

void CaptureSession::deliver(const std::shared_ptr<const CameraFrame>& frame) {
  if (!running_) return;
  for (auto& output : outputs_) output->receive(frame);
}

VideoFrameRef CaptureSession::previewFrame(VideoOrientation orientation) const {
  // A session with only a microphone runs without ever having a picture.
  if (!running_ || !input_) return nullptr;
  if (feed_) {
    // A desktop camera's picture is upright as it comes, whichever way the screen is held: it is
    // shown as it is, one picture until the next.
    std::lock_guard lock(feed_->mutex);
    // Null until the first picture has been read. The reference keeps the picture valid after the
    // reading thread has put a newer one in its place.
    return feed_->latest;
  }
  const double now = foundation::Clock::current().monotonic();
  const int64_t number = Camera::shared().frameNumberAt(now);
  // The pattern changes 30 times a second: a screen drawn more often draws the same picture.
  if (preview_ && number == previewSource_ && orientation == previewOrientation_) return preview_;
  // Only a quarter turn swaps the sides: Portrait's 90 gives 480 by 640, while LandscapeLeft's 180
  // leaves 640 by 480.
  const bool sideways = rotationForOrientation(orientation) % 180 != 0;
  // Drawn into a new frame, since the renderer may still hold the one given out before.
  auto frame = std::make_shared<VideoFrame>();
  frame->width = sideways ? 480 : 640;
  frame->height = sideways ? 640 : 480;
  frame->time = now;
  camera_pattern::draw(frame->rgba, frame->width, frame->height, 4, number);
  preview_ = frame;
  previewSource_ = number;
  previewOrientation_ = orientation;
  return frame;
}

// --- Camera --------------------------------------------------------------------------------------

Camera::Camera()
    : back_(std::make_shared<CaptureDevice>(MediaType::Video, CaptureDevicePosition::Back, true, true)),
      front_(std::make_shared<CaptureDevice>(MediaType::Video, CaptureDevicePosition::Front, false, false)),
      microphone_(std::make_shared<CaptureDevice>(MediaType::Audio, CaptureDevicePosition::Unspecified, false, false)) {
}

// The stand-in devices belong to the application object, so each one starts with a camera in its
// first state.
Camera& Camera::shared() {
  // The constructor is private, which std::make_unique could not reach; the lambda, written inside
  // a member, can.
  return foundation::ServiceHost::current().service<Camera>([] { return std::unique_ptr<Camera>(new Camera()); });
}

int64_t Camera::pendingAnswersForTesting() { return gPendingAnswers.load(); }

std::shared_ptr<CaptureDevice> Camera::device(MediaType type, CaptureDevicePosition position) const {
  if (type == MediaType::Audio) return microphone_;
  if (captureBackend() == CaptureBackend::Devices) {
    const auto inputs = listCameraInputs();
    const size_t index = position == CaptureDevicePosition::Front ? 1 : 0;
    // With a single camera there is no front one, and an unspecified position matches none.
    if (position == CaptureDevicePosition::Unspecified || index >= inputs.size()) return nullptr;
    // Looked up by input and side together. If the first of two cameras goes away, the second
    // moves up to be the back one and gets a new device with fresh settings.
    for (const auto& made : realCameras_)
      if (made->input() == inputs[index] && made->position() == position) return made;
    realCameras_.push_back(std::make_shared<CaptureDevice>(MediaType::Video, position, false, false, inputs[index]));
    return realCameras_.back();
  }
  if (cameraCount_ >= 1 && position == CaptureDevicePosition::Back) return back_;
  if (cameraCount_ >= 2 && position == CaptureDevicePosition::Front) return front_;
  return nullptr;
}

int64_t Camera::frameNumberAt(double monotonicTime) {
  // The first question sets the zero, so numbering starts when the camera is first looked at and
  // not when the application does.
  if (!epoch_) epoch_ = monotonicTime;
  // At 30 a second, 0.05 s gives 1.5 and so picture 1. The small addition keeps a product such as
  // 2.9999999999, which rounding made of 3, from falling back to picture 2.
  return static_cast<int64_t>(std::floor((monotonicTime - *epoch_) * camera_pattern::kFramesPerSecond + 1e-6));
}

void Camera::show(const CameraFrame& frame) {
  ++framesShown_;
  // The queues decode after this call has returned, when the caller's frame may be gone; one
  // shared copy serves all the sessions.
  auto shared = std::make_shared<const CameraFrame>(frame);
  // A copy: a session may stop (and leave the list) while it is handed the picture.
  auto sessions = sessions_;
  for (auto& weak : sessions)
    if (auto session = weak.lock()) session->deliver(shared);
}

std::string Camera::showPictureFile(const std::string& path) {
  std::string problem;
  auto image = ui::Image::withContentsOfFile(path, &problem);
  if (!image) return "cannot read a picture from " + path + ": " + problem;
  auto frame = CameraFrame::fromImage(*image);
  if (!frame) return "the picture " + path + " is empty";
  show(*frame);
  return {};
}

void Camera::sessionStarted(const std::shared_ptr<CaptureSession>& session) {
  // Any earlier entry is removed first, since a session listed twice would be handed each picture
  // twice.
  sessionStopped(session.get());
  sessions_.push_back(session);
}

void Camera::sessionStopped(const CaptureSession* session) {
  std::erase_if(sessions_, [session](const std::weak_ptr<CaptureSession>& weak) {
    // Called from the session's destructor, lock already answers null for it, so its entry goes as
    // an expired one and not by the comparison. Sessions that have ended are swept out on the same
    // pass.
    auto s = weak.lock();
    return !s || s.get() == session;
  });
}

TakenPicture takeCameraPicture(bool devices, const std::string& input) {
  TakenPicture taken;
  auto picture = std::make_shared<VideoFrame>();
  picture->width = kCameraWidth;
  picture->height = kCameraHeight;
  if (!devices) {
    camera_pattern::draw(picture->rgba, kCameraWidth, kCameraHeight, 4, 0);
    taken.picture = picture;
    return taken;
  }
  if (input.empty()) {
    taken.error = "no camera";
    return taken;
  }
  VideoCodec* codec = videoCodec();
  if (!codec) {
    taken.error = "the media library cannot be loaded";
    return taken;
  }
  auto camera = codec->openCamera(input, kCameraWidth, kCameraHeight, taken.error);
  double seconds = 0;
  // The first picture read is the photo. The camera is closed when it goes out of scope on return.
  if (camera && camera->next(picture->rgba, seconds, taken.error)) taken.picture = picture;
  // Fills in a reason where neither opening nor reading gave one, so a result without a picture
  // has an error text on every path.
  if (!taken.picture && taken.error.empty()) taken.error = "the camera gave no picture";
  return taken;
}

CaptureVideoPreviewView::CaptureVideoPreviewView(std::shared_ptr<CaptureSession> session)
    : session_(std::move(session)) {
  // Black fills the strips that ResizeAspect leaves beside or above the picture.
  setBackgroundColor(ui::Color::black());
  // A filling picture reaches past the bounds, as a layer's contents would be cut.
  setClipsToBounds(true);
}

VideoFrameRef CaptureVideoPreviewView::currentFrame() const {
  // The orientation is read from the connection on each call, so a turned screen counts from the
  // next picture drawn.
  return session_ ? session_->previewFrame(connection_->videoOrientation()) : nullptr;
}

ui::Rect CaptureVideoPreviewView::videoRect(const VideoFrame& frame) const {
  const ui::Rect b = bounds();
  // Resize stretches the picture over the bounds. A picture without size is answered the same way,
  // before it could be divided by.
  if (gravity_ == LayerVideoGravity::Resize || frame.width <= 0 || frame.height <= 0) return b;
  const double sx = b.width() / frame.width, sy = b.height() / frame.height;
  // In bounds of 300 by 300 a 640 by 480 picture has the scales 0.46875 and 0.625. Filling takes
  // the larger: 400 by 300, starting at x -50 and clipped. Fitting takes the smaller: 300 by 225,
  // starting at y 37.5.
  const double scale = gravity_ == LayerVideoGravity::ResizeAspectFill ? std::max(sx, sy) : std::min(sx, sy);
  const double w = frame.width * scale, h = frame.height * scale;
  return ui::Rect(b.x() + (b.width() - w) / 2, b.y() + (b.height() - h) / 2, w, h);
}

}  // namespace media
