/*
 * Probes media files into assets, lays ranges of their tracks on a composition's time line,
 * exports the result and takes still pictures, leaving the media work to the codec from
 * videoCodec(). Inserting a range records only a path, a source start, a length and a place. An
 * export turns those records into a JoinRequest on the caller's thread and passes it to a queue
 * shared by the process, where the files are joined, error and status are set and the handler is
 * called. Problems come back as error values, so callers must check the asset's error, the Result
 * or the session's status.
 */
#include "platform/media/Composition.h"

#include "platform/foundation/Logger.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/Url.h"
#include "platform/media/MediaErrorText.h"
#include "platform/media/VideoCodec.h"
#include "platform/ui/Image.h"

#include <algorithm>
#include <cmath>

namespace media {

namespace {

// Lengths within this of each other are the same (a range rounded to 1/12 s may pass a track's end).
constexpr double kRangeSlack = 0.1;
// The process's: an export's thread may end after the application object that started it.
std::atomic<int64_t> gPendingExports{0};

// Created on first use and shared by every session, so a session stays Waiting until its job's
// turn comes.
SerialQueue& exportQueue() {
  static SerialQueue queue("asset-export");
  return queue;
}

}  // namespace

std::string pathOfFileURL(const std::string& url) {
  constexpr std::string_view scheme = "file://";
  if (url.rfind(scheme, 0) != 0) return url;
  std::string rest = url.substr(scheme.size());
  return foundation::percentUnescape(rest).value_or(rest);
}

// --- Assets --------------------------------------------------------------------------------------

std::shared_ptr<URLAsset> URLAsset::assetWithURL(const std::string& url) {
  // The asset is returned even on failure, with error_ set and no tracks, so callers must look at
  // the error and not test for null.
  auto asset = std::make_shared<URLAsset>();
  asset->path_ = pathOfFileURL(url);
  VideoCodec* codec = videoCodec();
  if (!codec) {
    asset->error_ = "the media encoding library cannot be loaded";
    return asset;
  }
  MediaInfo info = codec->probe(asset->path_);
  asset->error_ = info.error;
  if (!info.error.empty()) return asset;
  // The container and its tracks may disagree: with 9.8 s for the file and 10 s for a track, the
  // asset lasts 10 s.
  double longest = info.duration;
  int id = 0;
  for (const auto& t : info.tracks) {
    AssetTrack track;
    track.mediaType = t.isVideo ? MediaType::Video : MediaType::Audio;
    track.path = asset->path_;
    // IDs count from 1 in the order in which the probe lists the tracks.
    track.trackID = ++id;
    track.timeRange = TimeRange{Time::zero(), Time::withSeconds(t.duration, 600)};
    track.naturalSize = ui::Size(t.width, t.height);
    track.preferredTransform.rotation = t.rotation;
    track.nominalFrameRate = t.framesPerSecond;
    asset->tracks_.push_back(track);
    longest = std::max(longest, t.duration);
  }
  asset->duration_ = Time::withSeconds(longest, 600);
  return asset;
}

std::vector<AssetTrack> URLAsset::tracksWithMediaType(MediaType type) const {
  std::vector<AssetTrack> out;
  for (const auto& t : tracks_)
    if (t.mediaType == type) out.push_back(t);
  return out;
}

// --- Composition ---------------------------------------------------------------------------------

foundation::Result<void> CompositionTrack::insertTimeRange(const TimeRange& range, const AssetTrack& track, Time at) {
  // Every check comes before the segment is stored, so a refused range leaves the track unchanged.
  auto fail = [](std::string why) { return foundation::Error{std::move(why)}; };
  if (track.mediaType != type_) return fail("the track holds another kind of media");
  // Indefinite and other non-numeric times are turned away before their seconds enter the
  // arithmetic below.
  if (!range.start.isNumeric() || !range.duration.isNumeric() || !at.isNumeric())
    return fail("the range is not a time");
  const double start = range.startSeconds(), length = range.durationSeconds(), end = track.timeRange.endSeconds();
  if (start < 0 || length <= 0) return fail("the range is empty");
  if (start >= end) return fail("the range lies beyond the track");
  // For a 5 s track, a range from 0 lasting 5.08 s is accepted and one lasting 5.2 s is refused.
  if (start + length > end + kRangeSlack) return fail("the range runs past the track's end");
  // The range takes its whole length on the time line even where the track ends a little before
  // its end; the missing moment shows the last picture.
  segments_.push_back(Segment{track.path, start, length, at.seconds()});
  // A range placed earlier never shortens the track: with the end at 8, adding 3 s at 2 leaves it
  // at 8.
  end_ = std::max(end_, at.seconds() + length);
  return {};
}

double CompositionTrack::end() const { return end_; }

std::shared_ptr<CompositionTrack> MutableComposition::addMutableTrackWithMediaType(MediaType type,
                                                                                   int preferredTrackID) {
  int id = preferredTrackID;
  auto taken = [this](int candidate) {
    return std::any_of(tracks_.begin(), tracks_.end(),
                       [candidate](const auto& t) { return t->trackID() == candidate; });
  };
  // A free preferred ID is honoured. Otherwise the lowest free one from 1 is used, so 1, 2 and 4
  // taken gives 3.
  if (id == kPersistentTrackIDInvalid || taken(id)) {
    id = 1;
    while (taken(id)) ++id;
  }
  auto track = std::make_shared<CompositionTrack>(type, id);
  tracks_.push_back(track);
  return track;
}

// The latest end among the tracks; a composition without tracks lasts zero.
Time MutableComposition::duration() const {
  double end = 0;
  for (const auto& t : tracks_) end = std::max(end, t->end());
  return Time::withSeconds(end, 600);
}

// --- Export --------------------------------------------------------------------------------------

std::shared_ptr<AssetExportSession> AssetExportSession::exportSessionWithAsset(
    std::shared_ptr<MutableComposition> asset, std::string presetName) {
  // Refusing a null asset here lets the export use asset_ without a check.
  if (!asset) return nullptr;
  auto session = std::make_shared<AssetExportSession>();
  session->asset_ = std::move(asset);
  session->preset_ = std::move(presetName);
  return session;
}

std::optional<std::string> AssetExportSession::error() const {
  // The export queue writes error_ from its own thread.
  std::lock_guard lock(mutex_);
  return error_;
}

// Counts the exports of the whole process, from the request until the completion handler has
// returned.
int64_t AssetExportSession::pendingExports() { return gPendingExports.load(); }

// A refused export also goes through the queue, so its handler is called there and not from inside
// this call. The session must be owned by a shared_ptr, as shared_from_this() needs one.
void AssetExportSession::exportAsynchronouslyWithCompletionHandler(std::function<void()> handler) {
  // The plan is read here, on the caller's thread; the queue only works from the copy.
  JoinRequest request;
  request.outputPath = pathOfFileURL(outputURL_);
  request.fastStart = optimize_;
  request.videoBitRate = kMediumVideoBitRate;
  request.audioBitRate = kMediumAudioBitRate;
  request.duration = asset_->duration().seconds();
  std::shared_ptr<CompositionTrack> videoTrack, audioTrack;
  for (const auto& t : asset_->tracks()) {
    // Only the first track of each kind goes into the request.
    if (t->mediaType() == MediaType::Video && !videoTrack) videoTrack = t;
    if (t->mediaType() == MediaType::Audio && !audioTrack) audioTrack = t;
  }
  if (videoTrack) {
    for (const auto& s : videoTrack->segments()) request.video.push_back({s.path, s.sourceStart, s.duration, s.at});
    // The default rotation, which a matching layer instruction below replaces.
    request.rotation = videoTrack->preferredTransform().rotation;
  }
  if (audioTrack)
    for (const auto& s : audioTrack->segments()) request.audio.push_back({s.path, s.sourceStart, s.duration, s.at});
  if (video_) {
    // A render size of 1280 by 720 at scale 0.5 gives 640 by 360.
    request.renderWidth = static_cast<int>(std::lround(video_->renderSize.width * video_->renderScale));
    request.renderHeight = static_cast<int>(std::lround(video_->renderSize.height * video_->renderScale));
    // The check on value prevents a division by zero. The rate is rounded to a whole number, so a
    // frame of 1001/30000 s gives 30.
    if (video_->frameDuration.isNumeric() && video_->frameDuration.value > 0)
      request.framesPerSecond = static_cast<int>(std::lround(1.0 / video_->frameDuration.seconds()));
    // The request holds one rotation for the whole output, so the last layer that names the video
    // track decides it.
    for (const auto& instruction : video_->instructions)
      for (const auto& layer : instruction.layerInstructions)
        if (videoTrack && layer.trackID == videoTrack->trackID()) request.rotation = layer.transform.rotation;
  }
  // H.264 wants even sizes.
  request.renderWidth += request.renderWidth % 2;
  request.renderHeight += request.renderHeight % 2;

  // The first reason that applies is kept, and the empty path is tested first so that it never
  // reaches the file system check.
  std::string refusal;
  if (request.outputPath.empty())
    refusal = "no output file was given";
  else if (outputFileType_ != kFileTypeMPEG4)
    refusal = "the output file type is not supported";
  else if (foundation::paths::exists(request.outputPath))
    refusal = "the output file already exists: " + request.outputPath;

  // Status and count are set before the job is queued. Set afterwards, Waiting could overwrite the
  // status of a job that had already finished.
  status_ = AssetExportSessionStatus::Waiting;
  ++gPendingExports;
  // The job holds this reference, so the session outlives a caller that lets go of it early.
  auto self = shared_from_this();
  exportQueue().async([self, request, refusal, handler = std::move(handler)] {
    std::string error = refusal;
    if (error.empty()) {
      self->status_ = AssetExportSessionStatus::Exporting;
      VideoCodec* codec = videoCodec();
      // join() answers with a message, and an empty one means success.
      error = codec ? codec->join(request) : "the media encoding library cannot be loaded";
    }
    {
      // The lock ends before the handler runs, because the handler may call error(), which takes
      // the same mutex.
      std::lock_guard lock(self->mutex_);
      // The session's description is the person's; what the encoder said goes to the log.
      if (!error.empty()) {
        foundation::log::info("export session: the export failed: " + error);
        self->error_ = error_text::kNotCompleted;
      }
    }
    // Set after error_, so code that reacts to Failed finds the description already there.
    self->status_ = error.empty() ? AssetExportSessionStatus::Completed : AssetExportSessionStatus::Failed;
    if (handler) handler();
    // Lowered after the handler, so a count of zero means that the handlers have returned too.
    --gPendingExports;
  });
}

// --- Pictures ------------------------------------------------------------------------------------

foundation::Result<std::shared_ptr<ui::Image>> AssetImageGenerator::copyCGImageAtTime(Time time, Time* actualTime) {
  auto fail = [](std::string why) { return foundation::Error{std::move(why)}; };
  if (!asset_ || !asset_->isReadable()) return fail(asset_ ? asset_->error() : "no asset");
  if (asset_->tracksWithMediaType(MediaType::Video).empty()) return fail("the asset has no video track");
  VideoCodec* codec = videoCodec();
  if (!codec) return fail("the media encoding library cannot be loaded");
  // A time that is not numeric asks for the picture at the start.
  Picture picture = codec->pictureAt(asset_->path(), time.isNumeric() ? time.seconds() : 0, upright_);
  if (!picture.error.empty()) return fail(picture.error);
  // The codec's picture may lie at another time than the one asked for. This is written once a
  // picture was read, even if making the image then fails.
  if (actualTime) *actualTime = Time::withSeconds(picture.time, 600);
  // The pixels are moved into the image, so picture.rgba must not be used after this.
  auto image = ui::Image::withPixels(picture.width, picture.height, std::move(picture.rgba), 1, asset_->path());
  if (!image) return fail("the picture could not be made");
  return image;
}

}  // namespace media
