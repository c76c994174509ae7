// The comment record: the server's quote HTML turned into parts, and records from odd dictionaries.
#include "lib/DataCenter/BaseModel.h"
#include "lib/DataCenter/models/content/CommentModel.h"

#include <gtest/gtest.h>

namespace comment_model_test {
namespace {

// An expected part. The comparison takes a CommentPart on its right, so the table's part stands on
// the left in the check. An empty index marks the writer's own text; quotes carry their position,
// counted from 0.
struct Part {
  std::string name, content;
  std::optional<int64_t> index;
  bool operator==(const CommentPart& p) const { return name == p.name && content == p.content && index == p.index; }
};

TEST(CommentQuoteParsing, Table) {
  // The first quote ends at its own closing div and the empty span divides the quotes from the
  // writer's own text. In the first author line the name is what stands before " 于 ", less a
  // trailing "release": "王师傅release 于 …" gives 王师傅 with index 0.
  const std::string two =
      "<div class=\"content\"><div class=\"content\"><span class=\"blue f12\">王师傅release 于 2026-12-04 11:21 "
      "发表</span>老街还是那个味道。</div><span class=\"blue f12\">小雨点 于 2026-12-05 11:21 "
      "发表</span>什么时候开到小区？</div><span></span>拍得真好。";
  // With neither a closing span nor the empty-span marker, the parser yields a quote with no
  // content and still adds an own part holding the untouched input.
  const std::string unterminated = "<span class=\"blue f12\">无名 于 2026-12-01 发表 半截";
  const std::string noCloseDiv = "<span class=\"blue f12\">甲</span>引用到结尾";
  struct Case {
    const char* label;
    std::string html;
    std::vector<Part> parts;
  };
  const std::vector<Case> cases = {
      {"two quotes, a release name",
       two,
       {{"王师傅", "老街还是那个味道。", 0}, {"小雨点", "什么时候开到小区？", 1}, {"", "拍得真好。", std::nullopt}}},
      {"plain text keeps its <pre>", "你好<PRE>世界</pre>", {{"", "你好<PRE>世界</pre>", std::nullopt}}},
      {"own text in <pre> after the marker loses it",
       "<span></span><pre>自己的话</PRE>",
       {{"", "自己的话", std::nullopt}}},
      {"unterminated author line: the rest is the name, the whole input the own part",
       unterminated,
       {{"无名", "", 0}, {"", unterminated, std::nullopt}}},
      {"a quote without </div> runs to the end", noCloseDiv, {{"甲", "引用到结尾", 0}, {"", noCloseDiv, std::nullopt}}},
      {"middle release stays",
       "<span class=\"blue f12\">releaseman 于 d</span>x</div><span></span>y",
       {{"releaseman", "x", 0}, {"", "y", std::nullopt}}},
      {"empty", "", {{"", "", std::nullopt}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const auto parts = CommentModel::htmlToComments(c.html);
    // Fatal on purpose: the loop below indexes both lists with one counter, so unequal sizes must
    // end the test first.
    ASSERT_EQ(parts.size(), c.parts.size());
    for (size_t i = 0; i < parts.size(); ++i)
      EXPECT_TRUE(c.parts[i] == parts[i]) << i << ": " << parts[i].name << " | " << parts[i].content;
  }
}

// The word goes only when it ends the name, and a name that is nothing else becomes empty.
TEST(CommentQuoteParsing, ReleaseSuffix) {
  EXPECT_EQ(CommentModel::deleteReleseStr("xyzrelease"), "xyz");
  EXPECT_EQ(CommentModel::deleteReleseStr("xreleasey"), "xreleasey");
  EXPECT_EQ(CommentModel::deleteReleseStr("release"), "");
}

// Whatever the dictionary holds, a record comes out with exactly one own part, last.
TEST(CommentRecord, OddDictionariesGiveOneOwnPart) {
  for (const Json& d :
       {Json{{"id", "1"}}, Json{{"content", nullptr}}, Json{{"content", 42}}, Json{{"content", Json::array({1})}},
        Json{{"content", Json::object()}}, Json{{"username", 5}, {"creat_at", Json::array()}, {"content", "好"}}}) {
    auto comment = BaseModel::make<CommentModel>(d);
    ASSERT_TRUE(comment) << d.dump();
    // Must be fatal, since back() on an empty vector is undefined.
    ASSERT_FALSE(comment->content.empty()) << d.dump();
    EXPECT_EQ(comment->content.back().name, "") << d.dump();
    EXPECT_FALSE(comment->content.back().index.has_value()) << d.dump();
  }
}

}  // namespace
}  // namespace comment_model_test
