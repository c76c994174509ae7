// The chat's voice conversion, which runs on the main thread: a 60-second voice message (the
// longest a recording may be) decoded from AMR-NB to WAV, as every fetched clip is, and 60 seconds
// of recorded PCM encoded to AMR-NB, as every sent clip is. A screen waits on each, so their time
// is a pause the user sees. And the conversation screen over a long chat: opening a conversation of
// 5,000 messages and pulling every older page of 20 until the first message shows.
#include "lib/amr/AmrWaveConvert.h"
#include "service/message/DSChatMessage.h"
#include "service/message/DSConversation.h"
#include "view/chat/ConversationViewController.h"
#include "platform/foundation/Logger.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/RunLoop.h"
#include "platform/store/ObjectStore.h"
#include "platform/ui/Application.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

constexpr int kSeconds = 60;

// A spoken-like signal: two tones whose loudness rises and falls four times a second.
std::vector<unsigned char> voicePcm() {
  std::vector<unsigned char> pcm;
  pcm.reserve(kSeconds * 16000);
  for (int i = 0; i < kSeconds * 8000; ++i) {
    double t = i / 8000.0;
    double level = 0.5 + 0.5 * std::sin(2 * M_PI * 4 * t);
    auto s = static_cast<int16_t>(level * (6000 * std::sin(2 * M_PI * 220 * t) + 3000 * std::sin(2 * M_PI * 660 * t)));
    pcm.push_back(static_cast<unsigned char>(s & 0xff));
    pcm.push_back(static_cast<unsigned char>((s >> 8) & 0xff));
  }
  return pcm;
}

void BM_DecodeSixtySecondClipToWave(benchmark::State& state) {
  const auto pcm = voicePcm();
  const std::string clip = pcmDataToAmr(pcm.data(), static_cast<int32_t>(pcm.size()), 1, 16);
  for (auto _ : state) {
    auto wave = amrDataToWave(clip);
    benchmark::DoNotOptimize(wave);
  }
  state.counters["clip_bytes"] = static_cast<double>(clip.size());
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * clip.size()));
}
BENCHMARK(BM_DecodeSixtySecondClipToWave)->Unit(benchmark::kMillisecond);

void BM_EncodeSixtySecondsOfPcm(benchmark::State& state) {
  const auto pcm = voicePcm();
  for (auto _ : state) {
    auto clip = pcmDataToAmr(pcm.data(), static_cast<int32_t>(pcm.size()), 1, 16);
    benchmark::DoNotOptimize(clip);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * pcm.size()));
}
BENCHMARK(BM_EncodeSixtySecondsOfPcm)->Unit(benchmark::kMillisecond);

constexpr int kMessages = 5000;

void BM_OpenLongConversationAndPullEveryPage(benchmark::State& state) {
  foundation::ManualClock clock{1.7e9};
  foundation::RunLoop loop(clock);
  char folder[] = "/tmp/bench_chat_XXXXXX";
  if (!mkdtemp(folder)) {
    state.SkipWithError("no temporary folder");
    return;
  }
  foundation::paths::setHome(folder);
  if (!store::ObjectStore::setupDefaultStore("bench_chat.sqlite", {DSConversation::entity(), DSChatMessage::entity()})) {
    state.SkipWithError("the chat store did not open");
    return;
  }
  auto chat = DSConversation::insertNew();
  chat->setSender_id(0);
  chat->setReceive_id(0);
  chat->setChannel(7);
  chat->setSender_name("");
  for (int i = 0; i < kMessages; ++i) {
    auto m = DSChatMessage::insertNew();
    m->setMsg_id(1'700'000'000'000 + i);
    m->setDirectionType(i % 3 ? 1 : 2);
    m->setMsg_type(1);
    m->setLocalFileType(0);
    m->setMsg_content("第" + std::to_string(i) + "条留言：今晚的节目真好听，想点一首老歌送给家人。");
    m->setSender_name("");
    m->setReceive_datetime(1.7e9 + i);
    m->setConversation(chat);
  }
  if (!store::ObjectStore::defaultStore().saveAndWait()) {
    state.SkipWithError("the chat was not saved");
    return;
  }
  auto window = std::make_shared<ui::Window>(ui::Screen::mainBounds());
  window->makeKeyAndVisible();
  size_t shown = 0;
  for (auto _ : state) {
    auto screen = std::make_shared<ConversationViewController>();
    screen->setChannel(7);
    window->setRootViewController(screen);
    loop.drain();
    while (screen->messageArray().size() < static_cast<size_t>(kMessages)) screen->loadMessages();
    shown = screen->messageArray().size();
  }
  state.counters["messages"] = static_cast<double>(shown);
  window.reset();
  ui::Application::sharedApplication().reset();
  store::ObjectStore::cleanUpDefaultStore();
  foundation::paths::removePath(folder);
}
BENCHMARK(BM_OpenLongConversationAndPullEveryPage)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
