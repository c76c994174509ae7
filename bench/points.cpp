// The store list's page: an "award/lists" reply of 15 items, parsed alone and read the way the list
// reads it (the request layer's model-array reader into store items). The ratio of the two is
// printed at the end.
#include "lib/DataCenter/ResponseModel.h"
#include "lib/DataCenter/class/netService/NetService.h"
#include "lib/DataCenter/models/store/StoreModel.h"

#include "platform/foundation/Json.h"

#include "Ratios.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

namespace {

// The row count is also the expected size in BM_MapStorePageIntoStoreModels, and its last-row
// check is worked out from it, so it can be changed here alone.
constexpr int kItems = 15;

// The text is built on the first call and kept for the whole run. Both benchmarks fetch it before
// their loops, so building it is not timed and both read exactly the same bytes, which the ratio
// depends on.
const std::string& storePageReply() {
  static const std::string text = [] {
    Json items = Json::array();
    for (int i = 0; i < kItems; ++i) {
      const std::string id = std::to_string(301 + i);
      // Values come in three JSON kinds on purpose of the check below: mostly strings, fa_gold as
      // a number and fa_hide as null, so the mapping has more to do than copy strings.
      items.push_back({{"fa_money", "0"},
                       {"fa_order", std::to_string(i)},
                       {"fa_id", id},
                       {"fa_exchange", "1"},
                       {"fa_way_text", "凭兑换码到本台一楼服务台领取，工作日 9:00-17:00。"},
                       {"fa_pics",
                        "http://127.0.0.1:18080/mob/pictures/news_cover.png;;"
                        "http://127.0.0.1:18080/mob/pictures/winter_festival.png"},
                       {"fa_tuijian", "0"},
                       {"fa_gameget", "0"},
                       {"fa_store_text", "维尔莫拉广电商城 · 客服电话 0571-88888888"},
                       {"fa_title", "保温杯（本台定制款）" + id},
                       {"fa_number", "120"},
                       {"fa_title_short", "保温杯"},
                       {"fat_id", "1"},
                       {"fa_exchange_text", "每位用户每月限兑换五件，兑换后不退不换。"},
                       {"fa_type", "1"},
                       {"fc_id", "7"},
                       {"fa_way", i % 2 ? "快递到家" : "定点兑换"},
                       {"fa_info", "保温杯，本台听众专属奖品。数量有限，兑完即止。"},
                       {"fa_store", std::to_string(90 + i)},
                       {"fa_gold", 20 + i},
                       {"fa_discount", "0"},
                       {"fa_pic_small", "http://127.0.0.1:18080/mob/pictures/news_cover.png"},
                       {"fa_end_time", "2027-03-31"},
                       {"fa_exchange_end_time", "2027-03-31"},
                       {"fa_hide", nullptr}});
    }
    return foundation::toCompactJson(Json{{"code", 0}, {"message", "成功"}, {"data", items}});
  }();
  return text;
}

void BM_ParseStorePage(benchmark::State& state) {
  const std::string& bytes = storePageReply();
  for (auto _ : state) benchmark::DoNotOptimize(foundation::parseJson(bytes));
  // Bytes per pass times passes lets the library print a throughput beside the time.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_ParseStorePage)->Unit(benchmark::kMicrosecond);

void BM_MapStorePageIntoStoreModels(benchmark::State& state) {
  const std::string& bytes = storePageReply();
  for (auto _ : state) {
    // The timed work starts from the raw bytes, so it covers parsing as well as filling the
    // models. The ratio to BM_ParseStorePage therefore tells how many times the bare parse the
    // whole reading costs.
    ResponseModel reply =
        NetService::responseFromReply(bytes, NetService::Mapping::ModelArray, modelClass<StoreModel>());
    auto items = reply.models<StoreModel>();
    // The last row is sent with the number 20 + 14 = 34 and must come back as the text "34". That
    // catches a short list, a changed order and a number that was not turned into text.
    if (items.size() != kItems || items.back()->fa_gold.value_or("") != std::to_string(20 + kItems - 1)) {
      state.SkipWithError("the reply did not map into the store items");
      // SkipWithError() does not leave a range-for loop by itself, so the break is needed.
      break;
    }
    benchmark::DoNotOptimize(items);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_MapStorePageIntoStoreModels)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  // The two names must match the registered benchmark functions, the measured one first and the
  // one it is held against second.
  bench::compare("points: reading a store page into store items / parsing it", "BM_MapStorePageIntoStoreModels",
                 "BM_ParseStorePage", 0, bench::Clock::Cpu);
  return bench::runMain(argc, argv);
}
