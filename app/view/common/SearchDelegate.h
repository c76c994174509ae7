#pragma once

#include <memory>

class ContentModel;

// Told which item the reader tapped in a related-content list; the item is already marked as
// coming from a related list. A list without such a delegate opens the item itself.
class SearchDelegate {
 public:
  virtual ~SearchDelegate() = default;
  virtual void onDidTouchSearchContent(const std::shared_ptr<ContentModel>& item) = 0;
};
