// The catalogue channel: its entries are the dictionaries of "children", in order, and never absent.
#include "lib/DataCenter/models/media/ChannelModel.h"
#include "lib/DataCenter/models/media/TVProgramModel.h"

#include <gtest/gtest.h>

namespace channel_model_test {
namespace {

// Builds a channel from a dictionary for each case and compares the catids of children() with
// those expected, so both the filtering and the order show in one comparison. Fields outside
// "children" must come through whatever "children" holds.
TEST(ChannelModelTest, ChildrenAreTheDictionariesInOrder) {
  struct Case {
    const char* label;
    Json children;  // null Json: the key is absent
    std::vector<std::string> catids;
  };
  const Json absent;
  for (const Case& c : std::initializer_list<Case>{
           {"absent", absent, {}},
           {"null", Json(nullptr), {}},
           {"a dictionary", Json{{"catid", "1"}}, {}},
           {"a text", "1,2", {}},
           {"empty", Json::array(), {}},
           {"two", Json::array({{{"catid", "1"}}, {{"catid", "2"}}}), {"1", "2"}},
           {"mixed", Json::array({1, {{"catid", "3"}}, "x", nullptr, Json::array(), {{"catid", "4"}}}), {"3", "4"}}}) {
    Json dictionary = {{"catid", "42"}, {"catname", "百姓生活"}, {"full_path", "首页_点播_百姓生活"}};
    // The label decides here, not the value: the "absent" and "null" cases both carry a null Json,
    // and assigning it would store a null under "children" and make the two cases the same.
    if (std::string(c.label) != "absent") dictionary["children"] = c.children;
    auto channel = BaseModel::make<ChannelModel>(dictionary);
    ASSERT_TRUE(channel) << c.label;
    EXPECT_EQ(channel->catid.value_or(""), "42") << c.label;
    EXPECT_EQ(channel->catname.value_or(""), "百姓生活") << c.label;
    std::vector<std::string> catids;
    for (const auto& entry : channel->children()) {
      ASSERT_TRUE(entry) << c.label;
      catids.push_back(entry->catid.value_or(""));
    }
    EXPECT_EQ(catids, c.catids) << c.label;
  }
}

}  // namespace
}  // namespace channel_model_test
