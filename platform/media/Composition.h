#pragma once

#include "platform/media/CaptureSession.h"
#include "platform/media/Player.h"
#include "platform/ui/Geometry.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace ui {
class Image;
}

// Joining media files: assets read from files, a composition of time ranges of their tracks, the
// picture settings of a video composition, the export to one MPEG-4 file, and pictures taken out of
// a movie. The work is done by the FFmpeg libraries (VideoCodec); the composition itself is a plan.
namespace media {

// The file path of a file URL ("file://…", escapes undone); any other text is taken as a path.
std::string pathOfFileURL(const std::string& url);

// A picture's transform as the platform gives it for recordings: a turn by a multiple of 90°.
struct AffineTransform {
  int rotation = 0;  // degrees clockwise
  static AffineTransform identity() { return {}; }
  bool operator==(const AffineTransform&) const = default;
};

struct AssetTrack {
  MediaType mediaType = MediaType::Video;
  std::string path;  // the asset's file
  int trackID = 0;
  TimeRange timeRange;
  ui::Size naturalSize;
  AffineTransform preferredTransform;
  double nominalFrameRate = 0;
};

// A media file, read when made.
class URLAsset {
 public:
  // A file path or a file URL.
  static std::shared_ptr<URLAsset> assetWithURL(const std::string& url);
  const std::string& path() const { return path_; }
  // Zero when the file cannot be read.
  Time duration() const { return duration_; }
  std::vector<AssetTrack> tracksWithMediaType(MediaType type) const;
  bool isReadable() const { return error_.empty(); }
  const std::string& error() const { return error_; }

 private:
  std::string path_, error_;
  Time duration_ = Time::zero();
  std::vector<AssetTrack> tracks_;
};

class CompositionTrack {
 public:
  struct Segment {
    std::string path;
    double sourceStart = 0, duration = 0, at = 0;
  };
  CompositionTrack(MediaType type, int trackID) : type_(type), trackID_(trackID) {}
  MediaType mediaType() const { return type_; }
  int trackID() const { return trackID_; }
  // Places the range of the source track at the time (after what the track holds); fails with the
  // reason when it cannot.
  foundation::Result<void> insertTimeRange(const TimeRange& range, const AssetTrack& track, Time at);
  AffineTransform preferredTransform() const { return transform_; }
  void setPreferredTransform(AffineTransform transform) { transform_ = transform; }
  const std::vector<Segment>& segments() const { return segments_; }
  double end() const;

 private:
  MediaType type_;
  int trackID_;
  AffineTransform transform_;
  std::vector<Segment> segments_;
  double end_ = 0;
};

inline constexpr int kPersistentTrackIDInvalid = 0;

class MutableComposition {
 public:
  static std::shared_ptr<MutableComposition> composition() { return std::make_shared<MutableComposition>(); }
  // With kPersistentTrackIDInvalid the composition chooses the id.
  std::shared_ptr<CompositionTrack> addMutableTrackWithMediaType(MediaType type,
                                                                 int preferredTrackID = kPersistentTrackIDInvalid);
  const std::vector<std::shared_ptr<CompositionTrack>>& tracks() const { return tracks_; }
  Time duration() const;

 private:
  std::vector<std::shared_ptr<CompositionTrack>> tracks_;
};

struct VideoCompositionLayerInstruction {
  int trackID = 0;
  AffineTransform transform;  // from time 0
};

struct VideoCompositionInstruction {
  TimeRange timeRange;
  std::vector<VideoCompositionLayerInstruction> layerInstructions;
};

// How the pictures of a composition are made: their size, rate and the transform of each track.
struct MutableVideoComposition {
  ui::Size renderSize{640, 480};
  double renderScale = 1.0;
  Time frameDuration = Time::make(1, 30);
  std::vector<VideoCompositionInstruction> instructions;
};

inline constexpr const char* kAssetExportPresetMediumQuality = "AVAssetExportPresetMediumQuality";
inline constexpr const char* kFileTypeMPEG4 = "public.mpeg-4";

enum class AssetExportSessionStatus {
  Unknown = 0,
  Waiting = 1,
  Exporting = 2,
  Completed = 3,
  Failed = 4,
  Cancelled = 5
};

// Writes a composition to one file on a queue of its own. The completion runs on that queue.
class AssetExportSession : public std::enable_shared_from_this<AssetExportSession> {
 public:
  // The medium quality preset: about 1 Mbit/s of video and 64 kbit/s of AAC sound.
  static constexpr int64_t kMediumVideoBitRate = 1'000'000;
  static constexpr int64_t kMediumAudioBitRate = 64'000;

  static std::shared_ptr<AssetExportSession> exportSessionWithAsset(std::shared_ptr<MutableComposition> asset,
                                                                    std::string presetName);
  void setOutputURL(std::string url) { outputURL_ = std::move(url); }
  void setOutputFileType(std::string type) { outputFileType_ = std::move(type); }
  void setShouldOptimizeForNetworkUse(bool value) { optimize_ = value; }
  void setVideoComposition(std::shared_ptr<MutableVideoComposition> composition) { video_ = std::move(composition); }
  void exportAsynchronouslyWithCompletionHandler(std::function<void()> handler);
  AssetExportSessionStatus status() const { return status_.load(); }
  // The failure's description once the status is Failed.
  std::optional<std::string> error() const;

  // Exports started and not yet completed, everywhere (tests wait for none).
  static int64_t pendingExports();

 private:
  std::shared_ptr<MutableComposition> asset_;
  std::string preset_, outputURL_, outputFileType_ = kFileTypeMPEG4;
  bool optimize_ = false;
  std::shared_ptr<MutableVideoComposition> video_;
  std::atomic<AssetExportSessionStatus> status_{AssetExportSessionStatus::Unknown};
  mutable std::mutex mutex_;
  std::optional<std::string> error_;
};

inline constexpr const char* kAssetImageGeneratorApertureModeEncodedPixels =
    "AVAssetImageGeneratorApertureModeEncodedPixels";

class AssetImageGenerator {
 public:
  explicit AssetImageGenerator(std::shared_ptr<URLAsset> asset) : asset_(std::move(asset)) {}
  void setAppliesPreferredTrackTransform(bool value) { upright_ = value; }
  void setApertureMode(std::string mode) { aperture_ = std::move(mode); }
  // The picture on show at the time, or the reason there is none.
  foundation::Result<std::shared_ptr<ui::Image>> copyCGImageAtTime(Time time, Time* actualTime = nullptr);

 private:
  std::shared_ptr<URLAsset> asset_;
  bool upright_ = false;
  std::string aperture_;
};

}  // namespace media
