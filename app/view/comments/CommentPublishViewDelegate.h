#pragma once

#include <string>

// Told when a comment went out: the thread id and the sheet's text, empty by then.
class CommentPublishViewDelegate {
 public:
  virtual ~CommentPublishViewDelegate() = default;
  virtual void onDidPublishSuccess(const std::string& commentid, const std::string& content) {}
};
