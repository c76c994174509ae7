#pragma once

#include <memory>
#include <string>

class ContentModel;

// What a content page is opened with: the item's category and content ids, its list row when the
// opener has one, and where the reader came from (a topic, a push, the top of a list, a related or
// "guess" row). The jump dispatcher and the pages that open one another set what they know; the
// page reads it for its requests and for the analytics of the visit.
class ContentEntry {
 public:
  const std::string& catid() const { return catid_; }
  void setCatid(const std::string& value) { catid_ = value; }
  const std::string& contentid() const { return contentid_; }
  void setContentid(const std::string& value) { contentid_ = value; }
  const std::shared_ptr<ContentModel>& contentModel() const { return contentModel_; }
  void setContentModel(const std::shared_ptr<ContentModel>& value) { contentModel_ = value; }
  bool isTopic() const { return isTopic_; }
  void setIsTopic(bool value) { isTopic_ = value; }
  bool isFromPush() const { return isFromPush_; }
  void setIsFromPush(bool value) { isFromPush_ = value; }
  bool isTop() const { return isTop_; }
  void setIsTop(bool value) { isTop_ = value; }
  bool isRelation() const { return isRelation_; }
  void setIsRelation(bool value) { isRelation_ = value; }
  bool isGuess() const { return isGuess_; }
  void setIsGuess(bool value) { isGuess_ = value; }

 protected:
  ContentEntry() = default;
  ~ContentEntry() = default;

  std::string catid_, contentid_;
  std::shared_ptr<ContentModel> contentModel_;
  bool isTopic_ = false, isFromPush_ = false, isTop_ = false, isRelation_ = false, isGuess_ = false;
};
