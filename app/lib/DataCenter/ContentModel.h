#pragma once

#include "lib/DataCenter/BaseModel.h"
#include "lib/DataCenter/MUImageModel.h"
#include "lib/DataCenter/models/content/CommentModel.h"
#include "lib/DataCenter/models/content/VoteInfoModel.h"
#include "lib/DataCenter/models/media/SeriesModel.h"

#include <cstdint>
#include <memory>
#include <vector>

// One content item of any list: an article, a picture set, an audio or video item, a live entry,
// an advert row or a switch item that opens another target.
class ContentModel : public BaseModel {
  TV_MODEL_FIELDS(ContentModel)

  // The generic mapping (with `isTopic` true only for the text "1"), then the comments, pictures,
  // episodes (always lists, possibly empty) and the poll.
  void initWithDictionary(const Json& dictionary) override;

  using Text = model_mapping::Text;
  Text description;
  Text id;
  Text catid;
  int64_t _typeid = 0;
  Text contentid;
  Text catname;
  Text title;
  Text style;
  Text thumb;
  Json keywords;  // list, as received
  Text keywords_str;
  Text keyword;
  Text posids;
  Text url;
  Text listorder;
  int32_t status = 0;
  int32_t sysadd = 0;
  Text islink;
  Text username;
  int64_t adddate = 0;
  int64_t inputtime = 0;
  int64_t updatetime = 0;
  Text content;
  Text videourl;
  Text audiourl;
  int64_t nowtime = 0;
  std::vector<std::shared_ptr<SeriesModel>> series_list;
  int32_t seriestotal = 0;
  Text TVChannel;
  int32_t contenttype = 0;
  std::vector<std::shared_ptr<MUImageModel>> pictureurls;
  Text switch_type;
  Text switch_value_iphone;
  Text full_path;
  Text videourl_low;
  Text is_weekaward;
  Text copyfrom;
  Json relationList;  // list, as received
  std::vector<std::shared_ptr<CommentModel>> commentList;
  Text allow_comment;
  bool isTopic = false;
  int32_t fan_per = 0;
  int32_t zheng_per = 0;
  Text ifinfavorite;
  Text relation;
  bool isFromFavList = false;
  Text voteid;
  Text is_ad;
  Text zl_start_time;
  Text zl_end_time;
  Text thumb_mob;
  Text android_url;
  Text ios_url;
  Text page_url;
  Text playbillid;
  std::shared_ptr<VoteInfoModel> voteInfo;
  Json page;  // dictionary, as received
  int32_t series_type = 0;
  bool isFromPush = false;
  bool isTop = false;
  Text callback;
  Json ad_;  // dictionary, as received
  Text create_time;
  Text image;
  Text width;
  Text height;
  Text ios_video;
  Text video;
  Text nickname;
  Text redirect;
  Text avatar;
  Text child;
  int32_t timeing = 0;
  int64_t time = 0;
  int32_t comment_status = 0;
  int32_t liked = 0;
  int32_t like_count = 0;
  Text islike;
  bool isRelation = false;
  bool isGuess = false;
  bool isNOFullSC = false;
};
