/*
 * Holds the application's choice of capture backend and camera inputs, and finds the cameras among
 * a folder's device nodes. Inputs set by name take the place of the search and are returned
 * without being probed.
 */
#include "platform/media/CaptureBackend.h"

#include "platform/foundation/ServiceHost.h"

#include <fcntl.h>
#include <linux/videodev2.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

namespace media {

namespace {

struct CaptureChoice {
  CaptureBackend backend = CaptureBackend::StandIn;
  std::vector<std::string> inputs;
};
CaptureChoice& choice() { return foundation::ServiceHost::current().service<CaptureChoice>(); }

// Whether the node captures pictures: a camera also has metadata nodes, which deliver none.
bool capturesPictures(const std::string& path) {
  // Non-blocking, and closed on exec so that child processes don't inherit the descriptor. A node
  // that can't be opened counts as no camera.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  v4l2_capability cap{};
  const bool queried = ::ioctl(fd, VIDIOC_QUERYCAP, &cap) == 0;
  ::close(fd);
  if (!queried) return false;
  // `capabilities` covers the whole device, `device_caps` just this node. Testing the former alone
  // would let a camera's metadata node through.
  const uint32_t caps = (cap.capabilities & V4L2_CAP_DEVICE_CAPS) ? cap.device_caps : cap.capabilities;
  return (caps & (V4L2_CAP_VIDEO_CAPTURE | V4L2_CAP_VIDEO_CAPTURE_MPLANE)) != 0;
}

}  // namespace

void setCaptureBackend(CaptureBackend backend) { choice().backend = backend; }
CaptureBackend captureBackend() { return choice().backend; }

std::optional<CaptureBackend> captureBackendNamed(const std::string& name) {
  if (name == "stand-in") return CaptureBackend::StandIn;
  if (name == "devices") return CaptureBackend::Devices;
  return std::nullopt;
}

void setCameraInputs(std::vector<std::string> inputs) { choice().inputs = std::move(inputs); }
std::vector<std::string> cameraInputs() { return choice().inputs; }

std::vector<std::string> listCameraInputs(const std::string& folder) {
  if (auto named = cameraInputs(); !named.empty()) return named;
  std::vector<std::pair<long, std::string>> found;
  std::error_code ec;
  // With the error code, a folder that can't be opened yields an empty list instead of an
  // exception.
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
    const std::string name = entry.path().filename().string();
    // A bare "video" has to go here: all_of accepts an empty string, and std::stol would then
    // throw.
    if (!name.starts_with("video") || name.size() == 5) continue;
    const std::string digits = name.substr(5);
    // At most six digits keeps std::stol within range.
    if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }) || digits.size() > 6)
      continue;
    if (capturesPictures(entry.path().string())) found.emplace_back(std::stol(digits), entry.path().string());
  }
  // Sorts by number first, so video2 comes before video10, which a sort by path would reverse.
  std::sort(found.begin(), found.end());
  std::vector<std::string> inputs;
  for (auto& [number, path] : found) inputs.push_back(std::move(path));
  return inputs;
}

}  // namespace media
