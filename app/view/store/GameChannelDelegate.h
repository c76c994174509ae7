#pragma once

#include <memory>

class GameChannelModel;

// The owner of the channel chooser: told the picked channel, or that the chooser closed without one.
class GameChannelDelegate {
 public:
  virtual ~GameChannelDelegate() = default;
  virtual void onDidTouchChannel(const std::shared_ptr<GameChannelModel>&) {}
  virtual void onDidHidden() {}
};
