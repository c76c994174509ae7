#pragma once

#include "lib/DataCenter/BaseModel.h"

#include "platform/foundation/Json.h"

#include <cstdint>
#include <optional>
#include <string>

// The user's own submissions as the submissions service reads them back: one page of the list,
// one row, one submission in full with its files, and the per-state counts.

// One page of "api/article/lists/"; `list` holds the rows as received.
class ShotListModel : public BaseModel {
  TV_MODEL_FIELDS(ShotListModel)

 public:
  Json list;
  int64_t total = 0, size = 0, nowpage = 0, pages = 0;
};

class ShotListDetailModel : public BaseModel {
  TV_MODEL_FIELDS(ShotListDetailModel)

 public:
  model_mapping::Text article_id, channel_id, article_title, article_status, article_workflow, article_addtime,
      article_updatetime, article_thumb, user_id, article_img_num, article_video_num, article_status_name;
};

class ShotFilesDetailModel : public BaseModel {
  TV_MODEL_FIELDS(ShotFilesDetailModel)

 public:
  model_mapping::Text filepath, status, filetype, description, filesize, fileurl, imgurl;
};

class ShotDetailModel : public BaseModel {
  TV_MODEL_FIELDS(ShotDetailModel)

 public:
  model_mapping::Text article_id, channel_id, cms_content_id, article_title, article_status, article_workflow,
      article_addtime, article_updatetime, article_thumb, user_id, article_pub_ip, article_img_num, article_video_num,
      article_content, article_version, article_locktime, article_lockuser, article_author_num, real_name, channel_name,
      article_status_name, operating_user_id, operating_real_name, operating_message;
  Json authors, files;
};

// A typed file record of the same service; no screen builds one yet.
class RemoteFileInfo : public BaseModel {
  TV_MODEL_FIELDS(RemoteFileInfo)

 public:
  int32_t fileid = 0, filetype = 0;
  int64_t filesize = 0;
  model_mapping::Text description, imgurl, filepath;
};

// One entry of "api/article/user_count"; the service's key `id` lands in `article_user_count_id`.
class ShotArticleCountModel : public BaseModel {
  TV_MODEL_FIELDS(ShotArticleCountModel)

 public:
  int32_t article_user_count_id = 0;
  model_mapping::Text name;
  int32_t num = 0;
};
