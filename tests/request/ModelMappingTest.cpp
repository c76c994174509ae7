#include "lib/DataCenter/BasePojoModel.h"
#include "lib/DataCenter/CategoryModel.h"
#include "lib/DataCenter/ContentModel.h"
#include "lib/DataCenter/MenuModel.h"
#include "lib/DataCenter/MenuService.h"
#include "lib/DataCenter/ModelFieldsMapping.h"
#include "lib/DataCenter/SubMenuModel.h"
#include "lib/DataCenter/class/netService/NetService.h"
#include "lib/DataCenter/class/userService/UserInfo.h"
#include "lib/DataCenter/models/content/CommentModel.h"
#include "lib/DataCenter/models/media/ChannelModel.h"
#include "lib/DataCenter/models/media/TVProgramModel.h"
#include "lib/DataCenter/models/user/AddressModel.h"
#include "platform/foundation/Logger.h"

#include <gtest/gtest.h>

namespace {

Json parse(const char* text) { return *foundation::parseJson(text); }

TEST(BaseModel, NullsUnknownKeysNumericTextsAndWrongTypes) {
  foundation::log::ScopedCapture capture;
  auto m = BaseModel::make<ContentModel>(parse(R"({
    "title": "城市书房增至四十家", "description": null, "unknown_key": {"x": 1}, "typeid": 9,
    "contenttype": "2", "inputtime": "1765500000", "updatetime": 1765500600.9, "status": "3abc",
    "sysadd": "abc", "catid": 12, "is_ad": true, "seriestotal": {"n": 1}, "like_count": [1, 2],
    "title_extra": "x", "_typeid": 7, "keywords": ["城市", "阅读"], "page": {"p": 1}, "liked": null,
    "url": ["not", "a", "text"], "isFromPush": "1", "timeing": 1e12
  })"));
  EXPECT_EQ(m->title, "城市书房增至四十家");
  EXPECT_FALSE(m->description);  // null leaves it untouched
  EXPECT_EQ(m->contenttype, 2);
  EXPECT_EQ(m->inputtime, 1765500000);
  EXPECT_EQ(m->updatetime, 1765500600);
  EXPECT_EQ(m->status, 3);    // the leading number of a text
  EXPECT_EQ(m->sysadd, 0);    // a text without one
  EXPECT_EQ(m->catid, "12");  // a number where a text is declared keeps its value
  EXPECT_EQ(m->is_ad, "1");
  EXPECT_EQ(m->_typeid, 7);  // "typeid" fills nothing
  EXPECT_EQ(m->keywords, Json::array({"城市", "阅读"}));
  EXPECT_EQ(m->page, (Json{{"p", 1}}));
  EXPECT_TRUE(m->isFromPush);
  EXPECT_EQ(m->timeing, 2147483647);  // held at the end of the field's range
  // Values that do not fit are skipped with a console line; the rest of the model is filled.
  EXPECT_EQ(m->seriestotal, 0);
  EXPECT_EQ(m->like_count, 0);
  EXPECT_FALSE(m->url);
  EXPECT_TRUE(capture.contains("exception:"));
  EXPECT_TRUE(capture.contains("seriestotal"));
  EXPECT_TRUE(capture.contains("like_count"));
}

TEST(BaseModel, AnythingButADictionaryLeavesAnEmptyModel) {
  for (const char* text : {"[]", "\"text\"", "12", "null"}) {
    auto m = BaseModel::make<ContentModel>(parse(text));
    EXPECT_FALSE(m->title) << text;
    EXPECT_TRUE(m->pictureurls.empty());
    EXPECT_FALSE(m->voteInfo);
  }
}

class PojoRecord : public BasePojoModel {
  TV_MODEL_FIELDS(PojoRecord)
  model_mapping::Text fm_message;
  Json extend;
  int64_t fm_id = 5;
};
const ModelFields<PojoRecord>& PojoRecord::fields() {
  static const ModelFields<PojoRecord> table(
      "PojoRecord",
      {{"fm_message", &PojoRecord::fm_message}, {"extend", &PojoRecord::extend}, {"fm_id", &PojoRecord::fm_id}});
  return table;
}

TEST(BaseModel, PojoModelAssignsNullsInsteadOfDroppingThem) {
  PojoRecord record;
  record.fm_message = "旧消息";
  record.extend = Json{{"a", 1}};
  record.initWithDictionary(parse(R"({"fm_message": null, "extend": null, "fm_id": null})"));
  EXPECT_FALSE(record.fm_message);
  EXPECT_TRUE(record.extend.is_null());
  EXPECT_EQ(record.fm_id, 5);  // a null number is ignored
}

TEST(ContentModel, TopicFlagOnlyFromTheTextOne) {
  struct Case {
    const char* json;
    bool topic;
  };
  for (auto c : std::initializer_list<Case>{{R"({"isTopic":"1"})", true},
                                            {R"({"isTopic":"0"})", false},
                                            {R"({"isTopic":"true"})", false},
                                            {R"({"isTopic":1})", false},
                                            {R"({"isTopic":true})", false},
                                            {R"({})", false}})
    EXPECT_EQ(BaseModel::make<ContentModel>(parse(c.json))->isTopic, c.topic) << c.json;
}

TEST(ContentModel, NestedListsAreAlwaysListsAndSkipWhatIsNotADictionary) {
  auto bare = BaseModel::make<ContentModel>(parse(R"({"title":"无图"})"));
  EXPECT_TRUE(bare->pictureurls.empty());
  EXPECT_TRUE(bare->series_list.empty());
  EXPECT_TRUE(bare->commentList.empty());
  EXPECT_FALSE(bare->voteInfo);

  auto full = BaseModel::make<ContentModel>(parse(R"({
    "pictureurls": [{"url": "http://p/1.jpg", "alt": "图1"}, "http://p/x.jpg", {"url": "http://p/2.jpg", "alt": null}],
    "series_list": [{"title": "第1集", "url": "http://v/1.m3u8"}],
    "comment_recent_lists": [],
    "vote_info": {"subjectid": "31", "subject": "你支持吗", "fromdate": "1765500000", "todate": 1765900000}
  })"));
  ASSERT_EQ(full->pictureurls.size(), 2u);
  EXPECT_EQ(full->pictureurls[0]->alt, "图1");
  EXPECT_EQ(full->pictureurls[1]->url, "http://p/2.jpg");
  ASSERT_EQ(full->series_list.size(), 1u);
  EXPECT_EQ(full->series_list[0]->title, "第1集");
  EXPECT_TRUE(full->commentList.empty());
  ASSERT_TRUE(full->voteInfo);
  EXPECT_EQ(full->voteInfo->subject, "你支持吗");
  EXPECT_EQ(full->voteInfo->fromdate, 1765500000);

  for (const char* vote : {R"({"vote_info": [1]})", R"({"vote_info": "31"})", R"({"vote_info": null})"})
    EXPECT_FALSE(BaseModel::make<ContentModel>(parse(vote))->voteInfo) << vote;
  auto text = BaseModel::make<ContentModel>(parse(R"({"pictureurls": "none", "series_list": {"a": 1}})"));
  EXPECT_TRUE(text->pictureurls.empty());
  EXPECT_TRUE(text->series_list.empty());
}

TEST(CategoryModel, MissingListsStayNoneAnEmptyOneStaysEmpty) {
  auto none = BaseModel::make<CategoryModel>(parse(R"({"catid": "12", "catname": "要闻", "lists": null})"));
  EXPECT_FALSE(none->lists);
  EXPECT_FALSE(none->itv_other);
  auto empty = BaseModel::make<CategoryModel>(parse(R"({"lists": [], "itv_setting": "x"})"));
  ASSERT_TRUE(empty->lists);
  EXPECT_TRUE(empty->lists->empty());
  EXPECT_FALSE(empty->itv_setting);
  auto full = BaseModel::make<CategoryModel>(parse(R"({
    "catid": 12, "itv_other": [{"type": "list_style", "value": "1"}, {"type": "det_img", "icon": "http://p/h.jpg"}],
    "lists": [{"title": "一", "isTopic": "1"}, 7, {"title": "二", "contenttype": "3"}]
  })"));
  EXPECT_EQ(full->catid, "12");
  ASSERT_TRUE(full->itv_other);
  EXPECT_EQ((*full->itv_other)[1]->icon, "http://p/h.jpg");
  ASSERT_EQ(full->lists->size(), 2u);
  EXPECT_TRUE((*full->lists)[0]->isTopic);
  EXPECT_EQ((*full->lists)[1]->contenttype, 3);
}

TEST(MenuModel, ChildrenTargetAndFlags) {
  auto menu = BaseModel::make<MenuModel>(parse(R"({
    "name": "生活", "type": "menu5", "type_value": 12, "needlogin": "1", "needauth": "0",
    "children": [{"name": "办事", "children": [{"name": "缴费"}]}, "string", {"name": "热线"}],
    "type_data": {"type_id": 3, "catid": "55", "banner_catid": "56"},
    "sub_menu": [{"name": "电视", "type": "menu9", "type_value": "30"}, "raw"]
  })"));
  EXPECT_EQ(menu->type_value, "12");
  EXPECT_TRUE(menu->needlogin);
  EXPECT_FALSE(menu->needauth);
  ASSERT_EQ(menu->children.size(), 2u);
  ASSERT_EQ(menu->children[0]->children.size(), 1u);
  EXPECT_EQ(menu->children[0]->children[0]->name, "缴费");
  ASSERT_TRUE(menu->type_data);
  EXPECT_EQ(menu->type_data->type_id, "3");
  EXPECT_EQ(menu->type_data->banner_catid, "56");
  EXPECT_EQ(menu->sub_menu.size(), 2u);  // kept exactly as received

  for (const char* text : {R"({"children": null})", R"({})", R"({"children": "x"})"}) {
    auto m = BaseModel::make<MenuModel>(parse(text));
    EXPECT_TRUE(m->children.empty()) << text;
    EXPECT_FALSE(m->type_data);
  }
  EXPECT_TRUE(BaseModel::make<MenuModel>(parse(R"({"needlogin": 1})"))->needlogin);
  EXPECT_TRUE(BaseModel::make<SubMenuModel>(parse(R"({"needauth": true})"))->needauth);
}

TEST(MenuService, HoldsNothingUntilParsed) {
  auto& menus = MenuService::sharedInstance();
  EXPECT_FALSE(menus.getRss());
  menus.parseDicToModel(parse(R"([{"block_id": "1", "name": "主菜单", "menus": [{"name": "新闻", "type": "menu0"}]}])"),
                        parse(R"({"lastadd": "1765500000", "lists": [{"cate_id": "2", "name": "本地",
                                  "lists": [{"rss_id": "9", "fixed": "1", "type_data": {"catid": "12"}}]}]})"));
  ASSERT_EQ(menus.getBlocks().size(), 1u);
  EXPECT_EQ(menus.getBlocks()[0]->menus[0]->type, "menu0");
  ASSERT_TRUE(menus.getRss());
  EXPECT_EQ(menus.getRss()->lastadd, 1765500000);
  EXPECT_EQ(menus.getRss()->lists[0]->lists[0]->type_data->catid, "12");
  // Nothing else parses: leave the holder as the next test expects to find it.
  menus.parseDicToModel(Json::array(), nullptr);
  EXPECT_FALSE(menus.getRss());
  EXPECT_TRUE(menus.getBlocks().empty());
}

TEST(AddressModel, DefaultFlagComesFromTheKeyDefault) {
  struct Case {
    const char* json;
    bool isDefault;
  };
  for (auto c : std::initializer_list<Case>{{R"({"default": "1"})", true},
                                            {R"({"default": 1})", true},
                                            {R"({"default": "0", "is_default": true})", false},
                                            {R"({"is_default": "1"})", false},
                                            {R"({"default": 2})", false}})
    EXPECT_EQ(BaseModel::make<AddressModel>(parse(c.json))->is_default, c.isDefault) << c.json;
}

TEST(UserInfo, AccountsInOrderAndEveryField) {
  auto user = UserInfo::fromDictionary(parse(R"({
    "userid": 1001, "auth": "tok", "mobile_checked": "1", "username_change_times": "2", "email_checked": 0,
    "avatars": {"small": "http://a/s.jpg"}, "address": [{"id": "1"}],
    "mymoney": [{"fum_gold": "320", "fc_id": "1"}, {"fum_gold": 15, "fc_id": "2"}, "broken"]
  })"));
  EXPECT_EQ(user->userid, "1001");
  EXPECT_TRUE(user->mobile_checked);
  EXPECT_FALSE(user->email_checked);
  EXPECT_EQ(user->username_change_times, 2);
  EXPECT_EQ(user->avatars["small"], "http://a/s.jpg");
  EXPECT_TRUE(user->address.is_array());
  ASSERT_EQ(user->mymoney.size(), 2u);
  EXPECT_EQ(user->mymoney[0]->fum_gold, "320");
  EXPECT_EQ(user->mymoney[1]->fum_gold, "15");
  EXPECT_TRUE(UserInfo::fromDictionary(parse(R"({"mymoney": {"fum_gold": "1"}})"))->mymoney.empty());
}

TEST(CommentModel, QuotesThenTheOwnText) {
  const std::string html =
      "<PRE><span class=\"blue f12\">江小鱼 于 2026-12-01</span>说得好</div>"
      "<span class=\"blue f12\">老王release</span>同意</div><span></span>我也这么想</pre>";
  auto c = BaseModel::make<CommentModel>(Json{{"content", html}, {"phpssouid", "77"}, {"username", "小李"}});
  ASSERT_EQ(c->content.size(), 3u);
  EXPECT_EQ(c->content[0].name, "江小鱼");
  EXPECT_EQ(c->content[0].content, "说得好");
  EXPECT_EQ(c->content[0].index, 0);
  EXPECT_EQ(c->content[1].name, "老王");
  EXPECT_EQ(c->content[1].index, 1);
  EXPECT_EQ(c->content[2].name, "");
  EXPECT_EQ(c->content[2].content, "我也这么想");
  EXPECT_FALSE(c->content[2].index);
  EXPECT_EQ(c->phpssouid, 77);

  auto plain = CommentModel::htmlToComments("<pre>没有引用</pre>");
  ASSERT_EQ(plain.size(), 1u);
  EXPECT_EQ(plain[0].content, "<pre>没有引用</pre>");
  EXPECT_EQ(BaseModel::make<CommentModel>(Json{{"content", nullptr}})->content.size(), 1u);
  EXPECT_EQ(CommentModel::deleteReleseStr("a release b"), "a release b");
}

}  // namespace

// A reply whose list is read into models while it is read (the on-demand catalogue) answers as the
// same reply read whole and then mapped: the same envelope, code rule and refusal text, the same
// lines in the log (a value that does not fit its field, text that is not JSON or nests too deep),
// and on success the same models, in order, skipping what is not a dictionary; a refusal or a
// reply that is not JSON gives no models.
TEST(ListReading, AnswersAsTheWholeReplyMapped) {
  // Copied out of each entry, or (a taker of a model with a reader) read straight from the text:
  // the same models either way.
  const std::vector<NetService::ListReading> readings = {
      {{"children", size_t{0}, "children"}, modelClass<ChannelModel>()},
      {{"children", size_t{0}, "children"}, modelTaker<ChannelModel>()},
  };
  const std::vector<std::string> replies = {
      R"({"code":0,"data":{"children":[{"catid":"40","children":[)"
      R"({"catid":"41","catname":"新闻节目","children":[{"catid":"4101","catname":"新闻联播","itv_other":[)"
      R"({"type":"live_time_str","icon":"每天;;19:00"},{"type":7,"title":null,"icon":[1]}],"lists":[{"id":1}],)"
      R"("itv_setting":[]},{"catid":4102,"catname":null,"description":{"x":1},"itv_other":"none"},7]},)"
      R"(3,"x",{"catid":"42","catname":"综艺","children":"none"}]}]},"message":"成功"})",
      R"({"status":"0","data":{"children":[{"catid":"40","children":[{"catid":"41"}]}]}})",
      R"({"code":1,"message":"失败","data":{"message":"栏目不存在","children":[{"children":[{"catid":"41"}]}]}})",
      R"({"code":0,"data":{"children":[{"catid":"40"}]}})",
      R"({"code":0,"data":{"children":[{"catid":"40","children":[{"catid":"41"},)",
      R"([{"code":0}])",
      // Well formed: numbers, flags and escapes where texts are declared, nulls, empty lists.
      R"({"code":"0","data":{"children":[{"catid":40,"children":[{"catid":41.5,"catname":"\u65b0\u95fb\n",)"
      R"("full_path":true,"children":[{"catid":-4101,"catname":"a\"b","child":null,"arrchildid":1e2,)"
      R"("description":"","image":"\/p.png","itv_other":[{"type":"live_time_str","icon":12,"value":false},)"
      R"(null,[]],"lists":[{"x":[1,{"y":null}]}],"itv_setting":{"k":"v"},"more":{"deep":[[[]]]}},)"
      R"({"itv_other":null,"lists":null},{}]},{"catid":"42","children":null}],"ignored":[1,2]}]},"message":"成功"})",
      // Keys given twice: the last one counts, and a failure line is written only for what is kept.
      R"({"code":0,"data":{"children":[{"children":[{"catid":"41","catid":"43","children":[)"
      R"({"catid":"4101","catname":{"x":1},"catname":"新闻联播","itv_other":[{"type":"a","type":null}]}],)"
      R"("children":[{"catid":"4102","description":"a","description":[1]}]}]}]}})",
      // Wrong types, one each.
      R"({"code":0,"data":{"children":[{"children":[{"catid":[41],"children":[{"catid":"4101"}]}]}]}})",
      R"({"code":0,"data":{"children":[{"children":[{"catid":"41","children":[{"itv_other":[{"icon":{"a":1}}]}]}]}]}})",
      R"({"code":0,"data":{"children":[{"children":[{"catid":"41","children":[{"image":[]}]}]}]}})",
      // Cut inside a series, and nested too deep inside a series' raw list.
      R"({"code":0,"data":{"children":[{"children":[{"catid":"41","children":[{"catid":"4101","catname":"新)",
      R"({"code":0,"data":{"children":[{"children":[{"catid":"41","children":[{"lists":)" + std::string(300, '[') +
          std::string(300, ']') + "}]}]}]}}",
      // Not JSON in the middle of an entry, and text after the reply.
      R"({"code":0,"data":{"children":[{"children":[{"catid":"41","children":[{"catid":0x41}]}]}]}})",
      R"({"code":0,"data":{"children":[{"children":[{"catid":"41"}]}]}} {})",
  };
  for (const auto& list : readings)
    for (const auto& text : replies) {
      SCOPED_TRACE(text.substr(0, 200));
      ResponseModel whole, listed;
      std::vector<std::shared_ptr<ChannelModel>> expected;
      std::vector<std::string> wholeLines, listedLines;
      {
        foundation::log::ScopedCapture log;
        whole = NetService::responseFromReply(text);
        if (whole.code() == 0 && whole.data().contains("children") && whole.data()["children"].is_array() &&
            !whole.data()["children"].empty() && whole.data()["children"][0].contains("children"))
          expected = modelsFromArray<ChannelModel>(whole.data()["children"][0]["children"]);
        wholeLines = log.lines();
      }
      std::vector<std::shared_ptr<ChannelModel>> got;
      std::vector<size_t> counted;  // before the series are made
      {
        // Read straight, a category's series are made when first asked for, and their failure
        // lines written then: asked for in order, they give the same lines.
        foundation::log::ScopedCapture log;
        listed = NetService::responseFromReply(text, list);
        got = listed.models<ChannelModel>();
        for (const auto& category : got) counted.push_back(category->childCount());
        for (const auto& category : got) category->children();
        listedLines = log.lines();
      }
      EXPECT_EQ(listedLines, wholeLines);
      EXPECT_EQ(listed.code(), whole.code());
      EXPECT_EQ(listed.message(), whole.message());
      EXPECT_EQ(listed.refusalText(), whole.refusalText());
      ASSERT_EQ(got.size(), expected.size());
      for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i]->catid, expected[i]->catid);
        EXPECT_EQ(got[i]->catname, expected[i]->catname);
        EXPECT_EQ(got[i]->full_path, expected[i]->full_path);
        ASSERT_EQ(counted[i], expected[i]->children().size());
        ASSERT_EQ(got[i]->children().size(), expected[i]->children().size());
        for (size_t j = 0; j < got[i]->children().size(); ++j) {
          const auto& series = *got[i]->children()[j];
          const auto& mapped = *expected[i]->children()[j];
          EXPECT_EQ(series.catid, mapped.catid);
          EXPECT_EQ(series.catname, mapped.catname);
          EXPECT_EQ(series.child, mapped.child);
          EXPECT_EQ(series.arrchildid, mapped.arrchildid);
          EXPECT_EQ(series.description, mapped.description);
          EXPECT_EQ(series.image, mapped.image);
          EXPECT_EQ(series.full_path, mapped.full_path);
          EXPECT_EQ(series.lists, mapped.lists);
          EXPECT_EQ(series.itv_setting, mapped.itv_setting);
          EXPECT_EQ(series.liveTimeStr(), mapped.liveTimeStr());
          ASSERT_EQ(series.itv_other.size(), mapped.itv_other.size());
          for (size_t k = 0; k < series.itv_other.size(); ++k) {
            EXPECT_EQ(series.itv_other[k]->type, mapped.itv_other[k]->type);
            EXPECT_EQ(series.itv_other[k]->title, mapped.itv_other[k]->title);
            EXPECT_EQ(series.itv_other[k]->icon, mapped.itv_other[k]->icon);
            EXPECT_EQ(series.itv_other[k]->value, mapped.itv_other[k]->value);
          }
        }
      }
    }
  // Well-formed entries are read straight from the text; a value that does not fit a category's
  // field, a key given twice or text that is not JSON stops that reading, and the tree's reading
  // answers above. A series is read when the series are first asked for, so its faults do not stop
  // the category's reading: the series are then made the tree's way, as above.
  struct Entry {
    const char* text;
    bool read;
  };
  for (
      auto c : std::initializer_list<Entry>{
          {R"({"catid":40,"catname":"\u65b0","children":[{"catid":"4101","itv_other":[{"type":"a"},1],"lists":[]},2]})",
           true},
          {R"({"catid":"41","catname":null,"children":null,"other":{"x":[1,{"catid":[]}]}})", true},
          {R"({"catid":[41]})", false},
          {R"({"catid":"41","catid":"42"})", false},
          {R"({"children":[],"children":[]})", false},
          {R"({"children":[{"itv_other":[{"icon":{}}]}]})", true},
          {R"({"children":[{"catid":"4101","catid":null}]})", true},
          {R"({"catid":"41")", false},
      }) {
    foundation::JsonReader reader(c.text);
    const auto model = modelTaker<ChannelModel>().read(reader);
    EXPECT_EQ(model != nullptr && reader.finish(), c.read) << c.text;
  }
  // The first reply's two categories, one with its two series and the time of the first.
  const auto models = NetService::responseFromReply(replies[0], readings[1]).models<ChannelModel>();
  ASSERT_EQ(models.size(), 2u);
  ASSERT_EQ(models[0]->children().size(), 2u);
  EXPECT_EQ(models[0]->children()[0]->liveTimeStr(), "每天;;19:00");
  EXPECT_EQ(models[0]->children()[0]->lists, Json::parse(R"([{"id":1}])"));
  EXPECT_EQ(models[0]->children()[1]->catid, "4102");
  EXPECT_FALSE(models[0]->children()[1]->description.has_value());
  EXPECT_TRUE(models[1]->children().empty());
}
