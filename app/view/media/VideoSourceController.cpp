/*
 * Keeps track of what the inline player is showing (a live channel, a replay or on-demand content
 * with its episode), and renews its stream addresses when playback fails. begin stamps the entry
 * time that report later sends, so it has to run first. renewAddresses sends the requests, writes
 * a new address into the model and hands that model back to be played. Its counters drive the
 * rest: pendingRenewals_ tells when the renewal is over, and failedRenewals_ lengthens the wait
 * given by nextRefreshDelay.
 */
#include "view/media/VideoSourceController.h"

#include "lib/DataCenter/ContentModel.h"
#include "lib/DataCenter/class/netService/MobService.h"
#include "lib/DataCenter/class/netService/StreamAddressRequest.h"
#include "lib/DataCenter/models/media/LiveModel.h"
#include "lib/DataCenter/models/media/ReplayModel.h"
#include "lib/DataCenter/models/media/SeriesModel.h"
#include "service/AudioService.h"
#include "service/StatisticsService.h"
#include "view/common/ViewTool.h"

#include "platform/foundation/Clock.h"

#include <algorithm>

namespace {

int64_t deviceSeconds() { return static_cast<int64_t>(foundation::now()); }

}  // namespace

void VideoSourceController::begin() {
  intoTime_ = deviceSeconds();
  episodeIndex_ = 0;
  AudioService::sharedInstance().quitPlayer();
  AudioService::sharedInstance().dismissAudioTopGlobalView();
}

// An address on the content itself wins: content with both an address and a list of episodes is
// not treated as a series.
bool VideoSourceController::isSeries() const {
  return content_ && content_->videourl.value_or("").empty() && !content_->series_list.empty();
}

std::shared_ptr<SeriesModel> VideoSourceController::episode() const {
  // The sign is checked before the cast, as a negative index would turn into a huge unsigned one.
  if (!content_ || episodeIndex_ < 0 || static_cast<size_t>(episodeIndex_) >= content_->series_list.size())
    return nullptr;
  return content_->series_list[static_cast<size_t>(episodeIndex_)];
}

// With two episodes, index 0 moves to 1 and the next call returns false. False can also mean that
// the index did move but the new episode has no address.
bool VideoSourceController::advanceEpisode() {
  if (!content_ || static_cast<size_t>(episodeIndex_) + 1 >= content_->series_list.size()) return false;
  ++episodeIndex_;
  auto next = episode();
  return next && !next->url.value_or("").empty();
}

std::string VideoSourceController::posterAddress() const {
  auto cover = [](const model_mapping::Text& mobile, const model_mapping::Text& other) {
    // The mobile picture is preferred; a missing one and an empty one both fall back to the other.
    return mobile.value_or("").empty() ? other.value_or("") : mobile.value_or("");
  };
  if (live_) return cover(live_->thumb_mob, live_->thumb);
  if (replay_) return cover(replay_->thumb_mob, replay_->thumb);
  if (content_) return cover(content_->thumb_mob, content_->thumb);
  return {};
}

// Makes the same choices as renewAddresses, so true means that at least one request would be sent.
// Keep the two in step.
bool VideoSourceController::canRenewAddress() const {
  if (replay_ && !replay_->ios_url.value_or("").empty()) return true;
  if (live_ && !live_->ios_url.value_or("").empty()) return true;
  if (!content_) return false;
  if (!content_->videourl.value_or("").empty()) return true;
  return isSeries() && episode();
}

double VideoSourceController::nextRefreshDelay() const {
  // 5.2 s after the first failure; a stream that keeps failing is asked for less often.
  double delay = kRecoveryDelay + kRefreshDelay;
  // Two counted renewals give 5.2 x 2 x 2 = 20.8 s, if the cap allows it. The loop stops at the
  // cap, so a large count cannot make the value run away.
  for (int i = 0; i < failedRenewals_ && delay < kMaxRefreshInterval; ++i) delay *= 2;
  return std::min(delay, kMaxRefreshInterval);
}

void VideoSourceController::renewAddresses(Renewal renewal) {
  renewing_ = true;
  // Counted when the renewal starts, before its outcome is known.
  ++failedRenewals_;
  // The callbacks hold this pointer, so the controller lives until the replies are in. It must
  // itself be owned by a shared_ptr, or this call fails.
  auto self = shared_from_this();
  // The data layer asks for the address and reads the reply; what comes back is played again.
  auto send = [self, failed = renewal.failed](StreamAddressRequest::Source source, const std::string& address,
                                              std::function<void(const std::string&)> apply) {
    ++self->pendingRenewals_;
    auto done = [self] {
      // Several requests may be under way at once; the renewal ends with the last reply, good or
      // bad.
      if (--self->pendingRenewals_ <= 0) {
        self->pendingRenewals_ = 0;
        self->renewing_ = false;
      }
    };
    StreamAddressRequest::send(
        MobService::sharedInstance(), source, address,
        [self, apply, done](const std::string& url) {
          // Runs before the stopped_ check, so the count and the flag are settled even when the
          // reply is then ignored.
          done();
          if (!self->stopped_) apply(url);
        },
        [self, failed, done](const std::string& reason) {
          done();
          if (!self->stopped_ && failed) failed(reason);
        });
  };
  // The replay, live and content tests do not exclude one another: each model that is held and has
  // an address gets its own request.
  if (replay_ && !replay_->ios_url.value_or("").empty()) {
    // The callback keeps the model that was asked about, so a late reply cannot write its address
    // into another one.
    auto model = replay_;
    send(StreamAddressRequest::Source::Replay, model->ios_url.value_or(""),
         [model, play = renewal.replay](const std::string& url) {
           model->ios_url = url;
           if (play) play(model);
         });
  }
  if (live_ && !live_->ios_url.value_or("").empty()) {
    auto model = live_;
    send(StreamAddressRequest::Source::Live, model->ios_url.value_or(""),
         [model, play = renewal.live](const std::string& url) {
           model->ios_url = url;
           if (play) play(model);
         });
  }
  if (content_ && !content_->videourl.value_or("").empty()) {
    auto model = content_;
    send(StreamAddressRequest::Source::Video, model->videourl.value_or(""),
         [model, play = renewal.content](const std::string& url) {
           model->videourl = url;
           if (play) play(model);
         });
  } else if (auto chosen = isSeries() ? episode() : nullptr) {
    auto model = content_;
    send(StreamAddressRequest::Source::Video, chosen->url.value_or(""),
         [model, chosen, play = renewal.content](const std::string& url) {
           chosen->url = url;
           if (play) play(model);
         });
  }
  // With nothing to ask for, no reply would ever clear the flag.
  if (pendingRenewals_ == 0) renewing_ = false;
}

// Reports one item, with live before replay before content. The current time is read once, as the
// end of the stay that began at intoTime_.
void VideoSourceController::report(int64_t videoLength, int64_t loadingLength) const {
  auto& stats = StatisticsService::sharedInstance();
  const int64_t now = deviceSeconds();
  if (live_) {
    const std::string path = live_->full_path.value_or("");
    stats.actionLiveCast("VideoView", path + "_" + live_->title.value_or(""), intoTime_, "tv", live_->id.value_or(""),
                         live_->title.value_or(""), videoLength, loadingLength, intoTime_, now,
                         ViewTool::parentPath(path), path);
  } else if (replay_) {
    const std::string path = replay_->full_path.value_or("");
    // The programme and the day are optional parts of a replay; missing ones are reported as empty
    // text.
    const std::string programme = replay_->billcontentModel ? replay_->billcontentModel->title.value_or("") : "";
    const std::string day = replay_->playbillModel ? replay_->playbillModel->playdate.value_or("") : "";
    const std::string start = replay_->billcontentModel ? replay_->billcontentModel->start_time_str.value_or("") : "";
    stats.actionReliveCast("VideoView", programme + "_" + path + "_" + replay_->title.value_or(""), intoTime_,
                           std::to_string(replay_->id), day + " " + start, programme, videoLength, loadingLength,
                           intoTime_, now, ViewTool::parentPath(path), path);
  } else if (content_) {
    const std::string path = content_->full_path.value_or("");
    std::string page = path + "_" + content_->title.value_or("");
    if (isSeries()) {
      auto chosen = episode();
      // A series page also carries the episode's title; if the index points to no episode, the
      // page name is left empty.
      page = chosen ? page + "_" + chosen->title.value_or("") : std::string();
    }
    stats.actionVideoPlay("VideoView", page, intoTime_, content_->id.value_or(""), content_->title.value_or(""),
                          content_->catid.value_or(""), videoLength, loadingLength, intoTime_, now,
                          ViewTool::parentPath(path), path, false);
  }
}
