#include "platform/ui/Nib.h"
#include "program/InterfaceFiles.h"
#include "view/content/NewsContentController.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

// A long article as the content host sends them: 200 paragraphs, each followed by a picture, half
// of them with a size in their style, about 200 KB in all.
std::string longArticle() {
  std::string body;
  const std::string paragraph =
      "<p>本台消息，市政府召开常务会议，研究部署今冬明春保供稳价工作，会议要求各部门加强市场监测，"
      "及时发布价格信息，确保群众生活必需品量足价稳，做好困难群众帮扶和应急保障工作，维护市场秩序。"
      "记者在多个农贸市场和超市看到，蔬菜、肉蛋奶等商品供应充足，价格总体平稳，市民选购有序。</p>";
  for (int i = 0; i < 200; ++i) {
    body += paragraph;
    const std::string src = "http://127.0.0.1:18080/mob/pictures/article_" + std::to_string(i) + ".png";
    body += i % 2 ? "<p><img src=\"" + src + "\" style=\"width: 600px; height: 400px;\" alt=\"图片\"></p>"
                  : "<p><img src=\"" + src + "\" alt=\"图片\"></p>";
  }
  return NewsContentController::assemblePage("", body);
}

// The image pass over the assembled page: parse, rewrite every picture, write the page out.
void BM_ImagePass(benchmark::State& state) {
  const std::string page = longArticle();
  size_t pictures = 0;
  for (auto _ : state) {
    auto pass = NewsContentController::imagePass(page, 375);
    pictures = pass.addresses.size();
    benchmark::DoNotOptimize(pass.page.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * page.size()));
  state.counters["pictures"] = static_cast<double>(pictures);
  state.counters["page_kb"] = static_cast<double>(page.size()) / 1024;
}
BENCHMARK(BM_ImagePass)->Unit(benchmark::kMillisecond);

}  // namespace

// The screens register as in the program, the first time one is asked for.
const bool kInterfaceFilesInstalled = (ui::Nib::setRegistrations(&registerInterfaceFiles), true);

BENCHMARK_MAIN();
