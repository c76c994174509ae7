#pragma once

#include "platform/ui/Image.h"

#include <cstdint>
#include <string>

// How the submission editor stores one picture: at most kMaxWidth pixels wide, as a JPEG of
// quality 1.0, under a name made of the MD5 of a microsecond time stamp.
namespace shot_picture {

inline constexpr int kMaxWidth = 640;

// The picture at most kMaxWidth pixels wide, the height scaled in proportion; the picture itself
// when it is narrower already; null for an empty picture.
ui::ImageRef fittedToWidth(const ui::ImageRef& image);

// Microseconds since 1970 on the process clock, strictly rising from one call to the next, so two
// pictures taken in one microsecond (or one turn of a virtual clock) never share a name or a task id.
int64_t uniqueMicroseconds();

// "<32 lower-case hex digits>.jpg": the MD5 of a microsecond time stamp in decimal.
std::string newFileName();

}  // namespace shot_picture
