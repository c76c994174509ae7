#pragma once

// Told when the "更多评论..." row of the recent-comments block is tapped.
class CommentViewDelegate {
 public:
  virtual ~CommentViewDelegate() = default;
  virtual void onDidTouchMore() = 0;
};
