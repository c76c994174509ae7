#pragma once

#include "lib/DataCenter/BaseModel.h"

#include <optional>
#include <string>
#include <vector>

// One part of a comment: a quoted earlier comment (with its author and position) or, last, the
// commenter's own text (empty name, no index).
struct CommentPart {
  std::string name;
  std::string content;
  std::optional<int64_t> index;
};

// One comment. Its HTML text is split into the quoted replies and the own text.
class CommentModel : public BaseModel {
  TV_MODEL_FIELDS(CommentModel)

  void initWithDictionary(const Json& dictionary) override;
  static std::vector<CommentPart> htmlToComments(const std::string& text);
  static std::string deleteReleseStr(const std::string& text);

  model_mapping::Text id, commentid;
  std::vector<CommentPart> content;
  model_mapping::Text direction, support, userid, reply, avatar, ip, username, siteid, status, creat_at, create_time;
  int64_t phpssouid = 0;
};
