#pragma once

#include <memory>

class CommentModel;

// Told when the reply button of a comment row is tapped.
class CommentCellDelegate {
 public:
  virtual ~CommentCellDelegate() = default;
  virtual void onDidTouchReplay(const std::shared_ptr<CommentModel>& comment) {}
};
