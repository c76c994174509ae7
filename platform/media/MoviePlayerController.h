#pragma once

#include "platform/media/Player.h"
#include "platform/ui/View.h"

#include <memory>
#include <string>

// The movie player of the platform: one address played in a view of its own, with the player's
// load state told through the default notification centre (sender: the controller).
namespace media {

inline constexpr const char* kMoviePlayerLoadStateDidChangeNotification = "MPMoviePlayerLoadStateDidChangeNotification";
// Posted when the movie cannot be played; its user info holds the reason (MovieFinishReason) under
// kMoviePlayerPlaybackDidFinishReasonUserInfoKey, and the player's error text under "error".
inline constexpr const char* kMoviePlayerPlaybackDidFinishNotification = "MPMoviePlayerPlaybackDidFinishNotification";
inline constexpr const char* kMoviePlayerPlaybackDidFinishReasonUserInfoKey =
    "MPMoviePlayerPlaybackDidFinishReasonUserInfoKey";

enum MovieLoadState : unsigned {
  MovieLoadStateUnknown = 0,
  MovieLoadStatePlayable = 1,
  MovieLoadStatePlaythroughOK = 2,
  MovieLoadStateStalled = 4,
};
enum MovieFinishReason : int {
  MovieFinishReasonPlaybackEnded = 0,
  MovieFinishReasonPlaybackError = 1,
  MovieFinishReasonUserExited = 2,
};
enum class MovieScalingMode { None = 0, AspectFit = 1, AspectFill = 2, Fill = 3 };
enum class MovieControlStyle { None = 0, Embedded = 1, Fullscreen = 2, Default = 3 };

class MoviePlayerController : public std::enable_shared_from_this<MoviePlayerController> {
 public:
  // A file path, a file URL or a web address.
  static std::shared_ptr<MoviePlayerController> initWithContentURL(const std::string& url);
  ~MoviePlayerController();

  const std::shared_ptr<ui::View>& view() const { return view_; }
  void setScalingMode(MovieScalingMode mode);
  void setControlStyle(MovieControlStyle style) { controlStyle_ = style; }
  // Negative: where the movie starts by itself.
  void setInitialPlaybackTime(double seconds) { initialTime_ = seconds; }

  void prepareToPlay();
  void play();
  void pause();
  void stop();
  unsigned loadState() const { return loadState_; }
  const std::shared_ptr<Player>& player() const { return player_; }

 private:
  void setLoadState(unsigned state);
  void finishWithError(const std::string& text);

  std::string url_;
  std::shared_ptr<ui::View> view_;
  std::shared_ptr<PlayerLayer> layer_;
  std::shared_ptr<Player> player_;
  ObservationToken statusToken_;
  MovieScalingMode scaling_ = MovieScalingMode::AspectFit;
  MovieControlStyle controlStyle_ = MovieControlStyle::Default;
  double initialTime_ = -1;
  unsigned loadState_ = MovieLoadStateUnknown;
};

}  // namespace media
