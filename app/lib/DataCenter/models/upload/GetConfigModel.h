#pragma once

#include "lib/DataCenter/BaseModel.h"

#include <cstdint>

// The limits the submissions service sets on a submission ("api/common/config"). The editor reads
// only the title lengths and the picture count; the rest is kept as the service sends it.
class GetConfigModel : public BaseModel {
  TV_MODEL_FIELDS(GetConfigModel)

  int32_t article_title_minlen = 0;
  int32_t article_title_maxlen = 0;
  int32_t article_content_minlen = 0;
  int32_t article_content_maxlen = 0;
  int32_t article_img_num = 0;
  int32_t article_img_filesize = 0;
  int32_t article_video_num = 0;
  int32_t article_video_filesize = 0;
  int32_t article_video_time = 0;
  // The service spells this key "artielc_".
  int32_t artielc_author_num = 0;
  int32_t file_description_minlen = 0;
  int32_t file_description_maxlen = 0;
  int32_t article_lock_interval = 0;
  int32_t sys_time = 0;
  model_mapping::Text upload_img_ext, upload_video_ext, msg_repasswd, log_server, log_port;

  // The three limits the submission editor checks, as it may use them. A limit that is missing
  // (null reads 0), below 1 or beyond any sane size, or a least title length above the greatest,
  // falls back to its default: one odd configuration reply must not refuse every post.
  struct EditorLimits {
    int32_t imageCount;
    int32_t titleMinLength;
    int32_t titleMaxLength;
  };
  // The defaults are the limits the service hands out.
  static constexpr EditorLimits kDefaultEditorLimits{3, 5, 30};
  static constexpr int32_t kSaneImageCount = 100;
  static constexpr int32_t kSaneTitleLength = 1000;
  EditorLimits editorLimits() const;
};
