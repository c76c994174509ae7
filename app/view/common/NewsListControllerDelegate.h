#pragma once

#include <memory>

class ContentModel;

// Told of an item or a slide tapped in a channel list; the pager that holds the list opens it.
class NewsListControllerDelegate {
 public:
  virtual ~NewsListControllerDelegate() = default;
  virtual void onDidTouchContent(const std::shared_ptr<ContentModel>& item) = 0;
};
