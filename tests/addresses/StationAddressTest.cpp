// The station's address actions name the regions of a new address from the region file.
#include "account/AccountSupport.h"

#include "lib/DataCenter/models/user/AddressModel.h"

namespace station_address_test {
namespace {

using account_test::Answers;

class StationAddressTest : public account_test::StationTest {
 protected:
  ResponseModel add(const std::string& districtid) {
    auto a = std::make_shared<Answers>();
    UserService::sharedInstance().addAddress("王五", districtid, "古墩路 1 号", "310013", "13900001111", false, ok(a),
                                             fail(a));
    waitFor(a);
    EXPECT_TRUE(a->gotResponse) << a->error;
    return a->response;
  }
  std::vector<std::shared_ptr<AddressModel>> listed() {
    auto a = std::make_shared<Answers>();
    UserService::sharedInstance().getAllAddress(ok(a), fail(a));
    waitFor(a);
    return a->response.models<AddressModel>();
  }
};

TEST_F(StationAddressTest, ANewAddressGetsTheNamesOfItsDistrictCityOrProvince) {
  loginAsSample();
  struct Case {
    const char* districtid;
    const char* province;
    const char* city;
    const char* area;
  };
  for (const auto& c : std::initializer_list<Case>{{"330106", "浙江省", "杭州市", "西湖区"},
                                                   {"320100", "江苏省", "南京市", ""},
                                                   {"810000", "香港特别行政区", "", ""}}) {
    auto reply = add(c.districtid);
    ASSERT_EQ(reply.code(), 0) << c.districtid;
    EXPECT_EQ(reply.message(), "添加成功");
    auto all = listed();
    ASSERT_FALSE(all.empty());
    const AddressModel& last = *all.back();
    EXPECT_EQ(last.province.value_or(""), c.province) << c.districtid;
    EXPECT_EQ(last.city.value_or(""), c.city) << c.districtid;
    EXPECT_EQ(last.area.value_or(""), c.area) << c.districtid;
    EXPECT_FALSE(last.is_default);
  }
}

TEST_F(StationAddressTest, AnUnknownDistrictIsRefusedWithAMessage) {
  loginAsSample();
  for (const char* districtid : {"", "999999", "33x106", "0"}) {
    auto reply = add(districtid);
    EXPECT_NE(reply.code(), 0) << districtid;
    EXPECT_EQ(reply.message(), "所在区域不存在") << districtid;
  }
  EXPECT_EQ(listed().size(), 1u);
}

}  // namespace
}  // namespace station_address_test
