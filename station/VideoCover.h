#pragma once

// The cover of a reader's uploaded video: its first picture, as a JPEG beside the file.
#include <string>

namespace station {

// Where the cover of the video at that path lies ("clip.mp4" → "clip.mp4.jpg").
std::string videoCoverPath(const std::string& video);

// Decodes the video's first picture and writes it as the cover; false when the file holds no
// picture that can be decoded (the cover is then left out, never half written).
bool makeVideoCover(const std::string& video);

}  // namespace station
