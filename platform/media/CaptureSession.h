#pragma once

#include "platform/ui/Geometry.h"
#include "platform/ui/View.h"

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
  std::vector<MetadataObjectType> availableMetadataObjectTypes() const;
  void setMetadataObjectTypes(std::vector<MetadataObjectType> types);
  std::vector<MetadataObjectType> metadataObjectTypes() const;
  void setRectOfInterest(const ui::Rect& rect);
  ui::Rect rectOfInterest() const;
  const std::shared_ptr<SerialQueue>& queue() const { return queue_; }

  // The codes of a picture (decoding only; any thread).
  std::vector<MetadataObject> decode(const CameraFrame& frame) const;

 private:
  friend class CaptureSession;
  void receive(const std::shared_ptr<const CameraFrame>& frame);

  mutable std::mutex mutex_;
  std::weak_ptr<MetadataOutputObjectsDelegate> delegate_;
  std::shared_ptr<SerialQueue> queue_;
  std::vector<MetadataObjectType> types_;
  ui::Rect rect_{0, 0, 1, 1};
  std::atomic<bool> active_{false};
};

// The default video camera.
class CaptureDevice {
 public:
  static std::shared_ptr<CaptureDevice> defaultDevice();
};

// A camera as an input of a session; none when the camera is missing or may not be used.
class CaptureDeviceInput {
 public:
  struct Made {
    std::shared_ptr<CaptureDeviceInput> input;
    std::string error;  // the reason, readable, when input is null
  };
  [[nodiscard]] static Made deviceInputWithDevice(const std::shared_ptr<CaptureDevice>& device);
};

// Camera → outputs. Running sessions receive the camera's pictures.
class CaptureSession : public std::enable_shared_from_this<CaptureSession> {
 public:
  ~CaptureSession();
  bool addInput(const std::shared_ptr<CaptureDeviceInput>& input);
  bool addOutput(const std::shared_ptr<MetadataOutput>& output);
  void startRunning();
  void stopRunning();
  bool isRunning() const { return running_; }
  const std::vector<std::shared_ptr<MetadataOutput>>& outputs() const { return outputs_; }

 private:
  friend class Camera;
  void deliver(const std::shared_ptr<const CameraFrame>& frame);

  std::shared_ptr<CaptureDeviceInput> input_;
  std::vector<std::shared_ptr<MetadataOutput>> outputs_;
  bool running_ = false;
};

// The stand-in for the device's camera: whether there is one (or access to it), and the pictures
// held in front of it. A picture shown reaches every running session once, as one camera frame.
class Camera {
 public:
  static Camera& shared();

  bool isAvailable() const { return available_; }
  void setAvailable(bool available) { available_ = available; }

  void show(const CameraFrame& frame);
  // Reads a picture file and shows it; answers what went wrong, or the empty text.
  std::string showPictureFile(const std::string& path);
  // Frames shown so far (all sessions).
  int64_t framesShown() const { return framesShown_; }

  // Tests start from a camera that is there and that no session watches.
  void reset();

 private:
  friend class CaptureSession;
  void sessionStarted(const std::shared_ptr<CaptureSession>& session);
  void sessionStopped(const CaptureSession* session);

  std::vector<std::weak_ptr<CaptureSession>> sessions_;
  bool available_ = true;
  int64_t framesShown_ = 0;
};

enum class LayerVideoGravity { ResizeAspect, ResizeAspectFill, Resize };

// The live camera picture of a session.
class CaptureVideoPreviewView : public ui::View {
 public:
  explicit CaptureVideoPreviewView(std::shared_ptr<CaptureSession> session);
  const std::shared_ptr<CaptureSession>& session() const { return session_; }
  LayerVideoGravity videoGravity() const { return gravity_; }
  void setVideoGravity(LayerVideoGravity gravity) { gravity_ = gravity; }
  std::string className() const override { return "AVCaptureVideoPreviewLayer"; }

 private:
  std::shared_ptr<CaptureSession> session_;
  LayerVideoGravity gravity_ = LayerVideoGravity::ResizeAspect;
};

}  // namespace media
