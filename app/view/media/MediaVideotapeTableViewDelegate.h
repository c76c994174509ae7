#pragma once

class MediaVideotapeTableView;

// Told when a catalogue block folded or unfolded, so the page can lay the blocks out again.
class MediaVideotapeTableViewDelegate {
 public:
  virtual ~MediaVideotapeTableViewDelegate() = default;
  virtual void onDidTouchFlodBtn(MediaVideotapeTableView& block) = 0;
};
