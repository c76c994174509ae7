#pragma once

#include "platform/media/VideoCodec.h"

#include <memory>
#include <optional>
#include <string>

namespace media {

// Opens a camera input for VideoCodec::openCamera (blocks while the device opens).
std::unique_ptr<CameraInput> openCameraInput(const std::string& input, int width, int height, std::string& error);

}  // namespace media
