#pragma once

#include "platform/foundation/Result.h"
#include "platform/media/Player.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/View.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace ui {
class Image;
}

namespace media {

// A queue of its own thread that runs its tasks one after another, in the order given.
class SerialQueue {
 public:
  explicit SerialQueue(std::string label);
  ~SerialQueue();  // runs what is queued, then ends the thread
  SerialQueue(const SerialQueue&) = delete;
  SerialQueue& operator=(const SerialQueue&) = delete;

  const std::string& label() const { return label_; }
  void async(std::function<void()> task);
  // Whether the calling thread is this queue's.
  bool isCurrent() const { return std::this_thread::get_id() == thread_.get_id(); }
  // Tasks queued or running on every serial queue of the process (tests wait for none).
  static int64_t pendingEverywhere();

 private:
  // Shared with the thread, which may outlive the queue object when a task of its own drops the
  // last reference to the queue.
  struct Core {
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<std::function<void()>> tasks;
    bool stopping = false;
  };
  static void run(const std::shared_ptr<Core>& core);

  std::string label_;
  std::shared_ptr<Core> core_;
  std::thread thread_;
};

// One picture of the camera, as luminance (one byte a pixel, rows top to bottom).
struct CameraFrame {
  int width = 0, height = 0;
  std::vector<uint8_t> luma;

  // The picture's brightness; transparent pixels count as white. None for an empty picture.
  static std::optional<CameraFrame> fromImage(const ui::Image& image);
};

enum class MetadataObjectType { QRCode, EAN13, EAN8, Code128 };
// The platform's names of the symbologies ("org.iso.QRCode" …).
std::string metadataObjectTypeName(MetadataObjectType type);

// A code found in a picture: its symbology, its text and where it lies (fractions of the picture).
struct MetadataObject {
  MetadataObjectType type = MetadataObjectType::QRCode;
  std::string stringValue;
  ui::Rect bounds;
};

class MetadataOutput;

// Receives the codes found in one picture, on the queue the output was given.
class MetadataOutputObjectsDelegate {
 public:
  virtual ~MetadataOutputObjectsDelegate() = default;
  virtual void captureOutputDidOutputMetadataObjects(MetadataOutput& output,
                                                     const std::vector<MetadataObject>& objects) = 0;
};

// Finds codes in the session's pictures (zbar) and hands them to its delegate on its queue: the
// symbologies asked for, inside the rectangle of interest (fractions of the picture; the part
// beyond the picture's edges is ignored). A picture without codes reaches the delegate as an empty
// list, as a camera reports pictures without codes.
class MetadataOutput : public std::enable_shared_from_this<MetadataOutput> {
 public:
  // The delegate is held weakly; the queue runs the decoding and the callback.
  void setMetadataObjectsDelegate(std::weak_ptr<MetadataOutputObjectsDelegate> delegate,
                                  std::shared_ptr<SerialQueue> queue);
  void setMetadataObjectTypes(std::vector<MetadataObjectType> types);
  std::vector<MetadataObjectType> metadataObjectTypes() const;
  void setRectOfInterest(const ui::Rect& rect);
  ui::Rect rectOfInterest() const;
  const std::shared_ptr<SerialQueue>& queue() const { return queue_; }

  // The codes of a picture (decoding only; any thread).
  std::vector<MetadataObject> decode(const CameraFrame& frame) const;

 private:
  friend class CaptureSession;
  friend struct CameraFeed;
  void receive(const std::shared_ptr<const CameraFrame>& frame);

  mutable std::mutex mutex_;
  std::weak_ptr<MetadataOutputObjectsDelegate> delegate_;
  std::shared_ptr<SerialQueue> queue_;
  std::vector<MetadataObjectType> types_;
  ui::Rect rect_{0, 0, 1, 1};
  std::atomic<bool> active_{false};
};

enum class MediaType { Video, Audio };
enum class CaptureDevicePosition { Unspecified = 0, Back = 1, Front = 2 };
enum class FocusMode { Locked = 0, AutoFocus = 1, ContinuousAutoFocus = 2 };
enum class ExposureMode { Locked = 0, AutoExpose = 1, ContinuousAutoExposure = 2 };
enum class TorchMode { Off = 0, On = 1, Auto = 2 };
enum class FlashMode { Off = 0, On = 1, Auto = 2 };
enum class AuthorizationStatus { NotDetermined = 0, Restricted = 1, Denied = 2, Authorized = 3 };
enum class VideoOrientation { Portrait = 1, PortraitUpsideDown = 2, LandscapeRight = 3, LandscapeLeft = 4 };

inline constexpr const char* kCaptureSessionPreset640x480 = "AVCaptureSessionPreset640x480";
inline constexpr const char* kCaptureSessionPresetHigh = "AVCaptureSessionPresetHigh";
// Posted on the main thread, with the session as its sender and the reason as its object, when the
// session's camera cannot be opened or goes away while it runs: the session stops hearing it, and a
// movie being recorded ends with what was filmed.
inline constexpr const char* kCaptureSessionRuntimeErrorNotification = "AVCaptureSessionRuntimeErrorNotification";

// Degrees clockwise that turn a picture of the sensor (landscape, as a phone held with its button
// on the right sees it) upright for the orientation.
int rotationForOrientation(VideoOrientation orientation);

// A camera (back or front) or the microphone. Settings need the device locked for configuration.
class CaptureDevice {
 public:
  // `input` names a real camera (CaptureBackend.h: a device path or an input libavformat opens);
  // empty for the stand-in's.
  CaptureDevice(MediaType type, CaptureDevicePosition position, bool hasTorch, bool hasFlash, std::string input = {})
      : type_(type), position_(position), hasTorch_(hasTorch), hasFlash_(hasFlash), input_(std::move(input)) {}

  // The default video camera (the back one).
  static std::shared_ptr<CaptureDevice> defaultDevice();
  static std::shared_ptr<CaptureDevice> defaultDeviceWithMediaType(MediaType type);
  // The devices of a kind: the cameras (back, then front: the stand-in's, or the desktop's first two),
  // or the microphone.
  static std::vector<std::shared_ptr<CaptureDevice>> devicesWithMediaType(MediaType type);
  static AuthorizationStatus authorizationStatusForMediaType(MediaType type);
  // Asks the person; the answer comes on a queue of the platform, never the main one.
  static void requestAccessForMediaType(MediaType type, std::function<void(bool granted)> handler);

  MediaType mediaType() const { return type_; }
  const std::string& input() const { return input_; }
  CaptureDevicePosition position() const { return position_; }
  // Fails while another configuration holds the device.
  foundation::Result<void> lockForConfiguration();
  void unlockForConfiguration() { locked_ = false; }
  bool isLockedForTesting() const { return locked_; }

  bool isFocusModeSupported(FocusMode mode) const {
    return type_ == MediaType::Video &&
           (position_ == CaptureDevicePosition::Back || mode != FocusMode::ContinuousAutoFocus);
  }
  FocusMode focusModeForTesting() const { return focus_; }
  void setFocusMode(FocusMode mode);
  bool isExposureModeSupported(ExposureMode) const { return type_ == MediaType::Video; }
  void setExposureMode(ExposureMode mode);
  bool hasTorch() const { return hasTorch_; }
  bool hasFlash() const { return hasFlash_; }
  TorchMode torchMode() const { return torch_; }
  void setTorchMode(TorchMode mode);
  FlashMode flashModeForTesting() const { return flash_; }
  void setFlashMode(FlashMode mode);

 private:
  // A setting changed while the device is not locked is refused, as the platform refuses it.
  bool mayChange(const char* what) const;

  MediaType type_;
  CaptureDevicePosition position_;
  bool hasTorch_, hasFlash_;
  std::string input_;
  bool locked_ = false;
  FocusMode focus_ = FocusMode::AutoFocus;
  ExposureMode exposure_ = ExposureMode::AutoExpose;
  TorchMode torch_ = TorchMode::Off;
  FlashMode flash_ = FlashMode::Off;
};

// A device as an input of a session; none when the device is missing or may not be used.
class CaptureDeviceInput {
 public:
  explicit CaptureDeviceInput(std::shared_ptr<CaptureDevice> device) : device_(std::move(device)) {}
  struct Made {
    std::shared_ptr<CaptureDeviceInput> input;
    std::string error;  // the reason, readable, when input is null
  };
  [[nodiscard]] static Made deviceInputWithDevice(const std::shared_ptr<CaptureDevice>& device);
  const std::shared_ptr<CaptureDevice>& device() const { return device_; }

 private:
  std::shared_ptr<CaptureDevice> device_;
};

// Where the pictures of a session go, turned for an orientation.
class CaptureConnection {
 public:
  VideoOrientation videoOrientation() const { return orientation_.load(); }
  void setVideoOrientation(VideoOrientation orientation) { orientation_ = orientation; }

 private:
  std::atomic<VideoOrientation> orientation_{VideoOrientation::Portrait};
};

class MovieFileOutput;

// Told when a movie file starts and when it has been written (on the main queue).
class FileOutputRecordingDelegate {
 public:
  virtual ~FileOutputRecordingDelegate() = default;
  virtual void captureOutputDidStartRecordingToOutputFileAtURL(MovieFileOutput&, const std::string& /*url*/) {}
  // `error` is empty when the file was written.
  virtual void captureOutputDidFinishRecordingToOutputFileAtURL(MovieFileOutput& output, const std::string& url,
                                                                const std::string& error) = 0;
};

class CaptureSession;
struct CameraFeed;
struct CameraMovie;

// Records the session's camera into movie files: 30 pictures a second, 640 × 480. A real camera's
// pictures are encoded upright as they come, on a queue of its own (no sound: the recorder keeps its
// own). The stand-in, a phone's sensor, stores them on their side with its orientation's rotation in
// the file, and writes, when a recording stops, the time recorded on the run loop's clock: the
// camera's pattern, and the session's own sound (a tone) when it has a microphone. The file appears
// under its name only once it is whole; then the delegate is told on the main queue.
class MovieFileOutput : public std::enable_shared_from_this<MovieFileOutput> {
 public:
  MovieFileOutput();
  // The delegate is held weakly; a file path (or file URL) to write.
  void startRecordingToOutputFileURL(const std::string& url, std::weak_ptr<FileOutputRecordingDelegate> delegate);
  void stopRecording();
  bool isRecording() const { return recording_; }
  // Files stopped and not yet written.
  int pendingFiles() const { return pending_.load(); }
  double recordedDuration() const;
  std::shared_ptr<CaptureConnection> connectionWithMediaType(MediaType type) const;

 private:
  friend class CaptureSession;
  void finish(const std::string& url, const std::string& error);
  void finishCameraMovie(const std::shared_ptr<CaptureSession>& session);

  std::weak_ptr<CaptureSession> session_;
  std::shared_ptr<CaptureConnection> connection_;
  std::weak_ptr<FileOutputRecordingDelegate> delegate_;
  std::shared_ptr<CameraMovie> movie_;  // the camera's movie being filmed
  std::string url_;
  double started_ = 0;
  int64_t firstFrame_ = 0;
  bool recording_ = false;
  std::atomic<int> pending_{0};
};

// Devices → outputs. Running sessions receive the camera's pictures. A session takes one camera
// and one microphone.
class CaptureSession : public std::enable_shared_from_this<CaptureSession> {
 public:
  ~CaptureSession();
  bool canAddInput(const std::shared_ptr<CaptureDeviceInput>& input) const;
  bool addInput(const std::shared_ptr<CaptureDeviceInput>& input);
  bool addOutput(const std::shared_ptr<MetadataOutput>& output);
  bool addOutput(const std::shared_ptr<MovieFileOutput>& output);
  void setSessionPreset(std::string preset) { preset_ = std::move(preset); }
  void beginConfiguration() { ++configuring_; }
  void commitConfiguration() { configuring_ = std::max(0, configuring_ - 1); }
  void startRunning();
  // Stopping ends a movie file being recorded, as the platform does.
  void stopRunning();
  bool isRunning() const { return running_; }
  const std::vector<std::shared_ptr<MetadataOutput>>& outputs() const { return outputs_; }
  // The camera and the microphone of the session (null when none was added).
  std::shared_ptr<CaptureDevice> videoDevice() const;
  std::shared_ptr<CaptureDevice> audioDevice() const;

  // The picture the camera sees now, upright for the orientation (a desktop camera's as it comes);
  // null unless the session runs with a camera (and, for a real one, before its first picture). The
  // same picture answers until the camera has a new one.
  VideoFrameRef previewFrame(VideoOrientation orientation) const;
  // Why the camera stopped delivering (it could not be opened or went away); empty while it works.
  const std::string& runtimeError() const { return runtimeError_; }
  // The camera's reading thread reports, on the main thread, that `feed` stopped delivering.
  void cameraFailed(const CameraFeed* feed, const std::string& error);

 private:
  friend class Camera;
  friend class MovieFileOutput;
  void deliver(const std::shared_ptr<const CameraFrame>& frame);
  void startFeed();
  void stopFeed();

  std::shared_ptr<CaptureDeviceInput> input_;  // the camera
  std::shared_ptr<CaptureDeviceInput> audioInput_;
  std::vector<std::shared_ptr<MetadataOutput>> outputs_;
  std::vector<std::shared_ptr<MovieFileOutput>> movieOutputs_;
  std::string preset_ = kCaptureSessionPresetHigh;
  int configuring_ = 0;
  bool running_ = false;
  std::shared_ptr<CameraFeed> feed_;  // a real camera's reading thread, while running
  std::string runtimeError_;
  // The last preview picture made, and what it was made from.
  mutable VideoFrameRef preview_;
  mutable int64_t previewSource_ = -1;
  mutable VideoOrientation previewOrientation_ = VideoOrientation::Portrait;
};

// The stand-in for the device's cameras and microphone: whether there is a camera (or access to
// it), how many cameras there are, what the person answered about access, and the pictures held
// in front of the camera. A picture shown reaches every running session once, as one camera frame.
class Camera {
 public:
  static Camera& shared();

  bool isAvailable() const { return available_; }
  void setAvailableForTesting(bool available) { available_ = available; }
  // 1: only the back camera; 2: back and front (the default).
  void setCameraCountForTesting(int count) { cameraCount_ = std::clamp(count, 0, 2); }
  AuthorizationStatus cameraAuthorization() const { return cameraAuthorization_; }
  void setCameraAuthorization(AuthorizationStatus status) { cameraAuthorization_ = status; }
  bool microphoneGranted() const { return microphoneGranted_; }
  void setMicrophoneGranted(bool granted) { microphoneGranted_ = granted; }
  // Access questions asked and not yet answered (their answers come on another thread).
  static int64_t pendingAnswersForTesting();

  std::shared_ptr<CaptureDevice> device(MediaType type, CaptureDevicePosition position) const;
  // The camera's picture number at a time of the run loop's clock (30 a second).
  int64_t frameNumberAt(double monotonicTime);

  void show(const CameraFrame& frame);
  // Reads a picture file and shows it; answers what went wrong, or the empty text.
  std::string showPictureFile(const std::string& path);

 private:
  Camera();
  friend class CaptureSession;
  void sessionStarted(const std::shared_ptr<CaptureSession>& session);
  void sessionStopped(const CaptureSession* session);

  std::vector<std::weak_ptr<CaptureSession>> sessions_;
  std::shared_ptr<CaptureDevice> back_, front_, microphone_;
  // The desktop's cameras by input, made once each so that a device keeps its settings.
  mutable std::vector<std::shared_ptr<CaptureDevice>> realCameras_;
  bool available_ = true;
  int cameraCount_ = 2;
  AuthorizationStatus cameraAuthorization_ = AuthorizationStatus::Authorized;
  bool microphoneGranted_ = true;
  int64_t framesShown_ = 0;
  std::optional<double> epoch_;
};

// One picture of the back camera, upright, as a photo picker's camera takes it: the desktop's (the
// devices back end: opened, read once and closed; blocks, so a worker thread's call) or the
// stand-in's pattern. `error` says why there is none.
struct TakenPicture {
  std::shared_ptr<const VideoFrame> picture;
  std::string error;
};
TakenPicture takeCameraPicture(bool devices, const std::string& input);

enum class LayerVideoGravity { ResizeAspect, ResizeAspectFill, Resize };

// The live camera picture of a session: the renderer draws the session's current picture, placed
// by the gravity.
class CaptureVideoPreviewView : public ui::View {
 public:
  explicit CaptureVideoPreviewView(std::shared_ptr<CaptureSession> session);
  const std::shared_ptr<CaptureSession>& session() const { return session_; }
  LayerVideoGravity videoGravity() const { return gravity_; }
  void setVideoGravity(LayerVideoGravity gravity) { gravity_ = gravity; }
  const std::shared_ptr<CaptureConnection>& connection() const { return connection_; }
  // The picture to draw now, and where it goes inside the bounds.
  VideoFrameRef currentFrame() const;
  ui::Rect videoRect(const VideoFrame& frame) const;
  std::string className() const override { return "AVCaptureVideoPreviewLayer"; }

 private:
  std::shared_ptr<CaptureSession> session_;
  std::shared_ptr<CaptureConnection> connection_ = std::make_shared<CaptureConnection>();
  LayerVideoGravity gravity_ = LayerVideoGravity::ResizeAspect;
};

}  // namespace media
