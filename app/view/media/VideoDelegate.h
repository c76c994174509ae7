#pragma once

// Told by the inline video player which episode of a series starts. A delegate that does not
// override the message does not answer it, and is not sent it.
class VideoDelegate {
 public:
  virtual ~VideoDelegate() = default;
  virtual void onDidPlaySeries(int index) {}
  // Whether the delegate answers onDidPlaySeries.
  virtual bool respondsToOnDidPlaySeries() const { return true; }
};
