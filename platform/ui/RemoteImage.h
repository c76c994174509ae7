#pragma once

#include "platform/ui/Image.h"

#include <functional>
#include <string>

namespace ui {

// How image views and buttons fetch a picture from an address (through ui::ImageLoader, which
// prefers a fetch of its own that also takes request headers). The application object holds it;
// the network layer installs the real loader; until then (and in tests that install none) nothing is fetched and the
// placeholder stays. The callback runs on the main loop, with null when the picture could not be had.
using ImageFetcher = std::function<void(const std::string& url, std::function<void(ImageRef)> done)>;
void setImageFetcher(ImageFetcher fetcher);
const ImageFetcher& imageFetcher();

}  // namespace ui
