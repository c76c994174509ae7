#pragma once

#include <optional>
#include <string>
#include <vector>

// Where the microphone and the cameras come from: the desktop's own devices (SDL2's default sound
// capture device; V4L2 cameras through FFmpeg), or the stand-ins that hear a generated tone and see
// a generated test pattern, kept for the tests and the station's demonstrations. A new application
// object has the stand-ins until the program chooses, as the players have their clock.
namespace media {

enum class CaptureBackend { StandIn, Devices };

void setCaptureBackend(CaptureBackend backend);
CaptureBackend captureBackend();
// "stand-in" / "devices"; none for other names.
std::optional<CaptureBackend> captureBackendNamed(const std::string& name);

// Inputs that libavformat opens which stand for the cameras in place of the /dev/video* devices
// found: a device path, a file (played at its own rate), or "lavfi:GRAPH" (a test source). The
// first is the back camera, the second the front one. None: the devices found.
void setCameraInputs(std::vector<std::string> inputs);
std::vector<std::string> cameraInputs();

// The cameras of the devices back end, back one first: the named inputs, or else the video capture
// devices under `folder` (V4L2 nodes that capture pictures, by their number; metadata nodes are left
// out).
std::vector<std::string> listCameraInputs(const std::string& folder = "/dev");

}  // namespace media
