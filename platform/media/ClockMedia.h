#pragma once

#include "platform/media/MediaErrorText.h"
#include "platform/media/Player.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The clock back end plays described media by the run loop's clock: with a manual clock every
// player state is reached in virtual time. A test describes each address it plays; an address
// nobody described fails to open as a missing file does.
namespace media {

struct ClockMediaDescription {
  // Length in seconds; none: a live stream (indefinite duration, not seekable).
  std::optional<double> duration = 10.0;
  // Seconds from the start of loading until the item is ready (or fails at open). Even 0 gives the
  // result on a later turn of the run loop, never while the item is being made current.
  double openDelay = 0;
  // Whether an asset of the address says it is playable (read synchronously).
  bool playable = true;
  // Fails at open with this description and reason.
  std::optional<Error> openError;
  // Fails after playing to this time with `failError`.
  std::optional<double> failAt;
  Error failError{"AVFoundationErrorDomain", -11800, error_text::kNotCompleted, error_text::kUnknown};
  // Stalls when playing reaches this time: the buffer runs empty, the stalled notification is
  // posted and time stands still, for `stallFor` seconds (none: until the next seek or play).
  std::optional<double> stallAt;
  std::optional<double> stallFor;
  // Seconds loaded ahead of the start (none: the whole length; a live stream: 30 s).
  std::optional<double> buffered;
  std::vector<MetadataItem> metadata;
  // The colour of every picture (0xRRGGBBAA); width 0 makes an audio-only item.
  uint32_t frameColor = 0x2060c0ff;
  int width = 320;
  int height = 240;
};

class ClockMedia {
 public:
  // Describes (or redescribes) an address. Items opened afterwards use the description.
  static void describe(const std::string& url, ClockMediaDescription description);
  static void forget(const std::string& url);
  static std::optional<ClockMediaDescription> descriptionFor(const std::string& url);
};

}  // namespace media
