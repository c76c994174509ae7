// The chat's voice conversion, which runs on the main thread: a 60-second voice message (the
// longest a recording may be) decoded from AMR-NB to WAV, as every fetched clip is, and 60 seconds
// of recorded PCM encoded to AMR-NB, as every sent clip is. A screen waits on each, so their time
// is a pause the user sees. And the conversation screen over chats of 100 to 100,000 messages.
#include "lib/amr/AmrWaveConvert.h"
#include "platform/foundation/Logger.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/RunLoop.h"
#include "platform/store/ObjectStore.h"
#include "platform/ui/Application.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"
#include "program/AppServices.h"
#include "program/InterfaceFiles.h"
#include "service/message/ChatRecords.h"
#include "service/message/DSChatMessage.h"
#include "service/message/DSConversation.h"
#include "view/chat/ConversationViewController.h"

#include "Ratios.h"
#include "platform/ui/Nib.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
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

// ---- The conversation screen over a long chat ---------------------------------------------------
//
// Opening a conversation (its newest page of 20 on screen) and pulling older pages, in chats of 100,
// 10,000 and 100,000 messages. The screen reads one page at a time from the store and keeps each
// row's measure, so neither may grow with the chat's length, nor a page with the pages already open:
// the ratios below hold 100,000 against 100 (goal: at most 1.5).
//
// A whole run of these in one process sometimes sat in a slow mode from its start: a further page
// of the 100,000 read 183 us in one process against 116 to 120 in the others, and missed its goal
// alone. So each pair is timed in rounds, one process a side (bench::inRounds), over chats made once
// by the first process that needs them, in a folder the program shares with the processes it starts.

constexpr int kPages = 4;              // the further pages timed per open: pages 2 to 5, which every size has
constexpr int kPagesInLongChats = 40;  // the same in chats of 10,000 messages and more

struct Chats {
  std::string folder;
  int open = 0;  // the size whose store is open
  foundation::ManualClock clock{1.7e9};
  std::unique_ptr<foundation::RunLoop> loop;
  // The chats' services and store are their own and end before their folder goes.
  std::unique_ptr<AppServices> services;
  std::shared_ptr<ui::Window> window;

  explicit Chats(std::string home) : folder(std::move(home)) {
    foundation::paths::setHome(folder);
    loop = std::make_unique<foundation::RunLoop>(clock);
    services = std::make_unique<AppServices>();
    window = std::make_shared<ui::Window>(ui::Screen::mainBounds());
    window->makeKeyAndVisible();
  }
  ~Chats() {
    window.reset();
    services.reset();
  }

  // The store holding a chat of `size` messages, made on first use: texts of several lengths, one
  // in three from the station. The process that makes it opens it again after, so that it times
  // the same store as the others, not one whose rows it still holds.
  bool use(int size) {
    if (open == size) return true;
    const std::string file = "bench_chat_" + std::to_string(size) + ".sqlite";
    const bool made = foundation::paths::exists(foundation::paths::join(foundation::paths::applicationSupport(), file));
    if (!store::ObjectStore::setupDefaultStore(file, {DSConversation::entity(), DSChatMessage::entity()})) return false;
    open = size;
    if (made) return true;
    if (!make(size)) return false;
    return static_cast<bool>(
        store::ObjectStore::setupDefaultStore(file, {DSConversation::entity(), DSChatMessage::entity()}));
  }

  bool make(int size) {
    auto chat = ChatRecords::sharedInstance().insertConversation();
    chat->setSender_id(0);
    chat->setReceive_id(0);
    chat->setChannel(7);
    chat->setSender_name("");
    const std::string words = "今晚的节目真好听，想点一首老歌送给家人。谢谢主持人，祝大家周末愉快！";
    for (int i = 0; i < size; ++i) {
      auto m = ChatRecords::sharedInstance().insertMessage();
      m->setMsg_id(1'700'000'000'000 + i);
      m->setDirectionType(i % 3 ? 1 : 2);
      m->setMsg_type(1);
      m->setLocalFileType(0);
      std::string text = "第" + std::to_string(i) + "条留言：";
      for (int r = 0; r <= i % 4; ++r) text += words;
      m->setMsg_content(text);
      m->setSender_name("");
      m->setReceive_datetime(1.7e9 + i);
      m->setConversation(chat);
    }
    return static_cast<bool>(store::ObjectStore::defaultStore().saveAndWait());
  }

  std::shared_ptr<ConversationViewController> openScreen() {
    auto screen = std::make_shared<ConversationViewController>();
    screen->setChannel(7);
    window->setRootViewController(screen);
    loop->drain();
    return screen;
  }

  void close() {
    window->setRootViewController(nullptr);
    loop->drain();
  }
};

// The folder of the chats' stores: made by the program run from the command line and handed to the
// processes it starts for the rounds.
constexpr const char* kFolderVariable = "TVAPP_BENCH_CHAT_FOLDER";

// Made by the first benchmark that needs it and put away by main() after the last one, while the
// store and the application it closes still exist (a static would go after them).
Chats* gChats = nullptr;

Chats& chats() {
  if (!gChats) gChats = new Chats(std::getenv(kFolderVariable));
  return *gChats;
}

using Clock = std::chrono::steady_clock;
double since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// From making the screen to its newest page on screen.
template <int Size>
void BM_ChatOpen(benchmark::State& state) {
  auto& c = chats();
  if (!c.use(Size)) return state.SkipWithError("the chat store did not open");
  for (auto _ : state) {
    const auto start = Clock::now();
    auto screen = c.openScreen();
    state.SetIterationTime(since(start));
    if (screen->messageArray().size() != 20) return state.SkipWithError("the first page is not 20 messages");
    c.close();
  }
}

// One older page pulled, after `Depth` pages were already open: the time of one page, the median of
// the next pages' (four where the chat has no more, forty in the long chats), so one page slowed by
// another process on a loaded machine does not move the figure.
template <int Size, int Depth>
void BM_ChatPage(benchmark::State& state) {
  auto& c = chats();
  if (!c.use(Size)) return state.SkipWithError("the chat store did not open");
  const int pages = Size >= 10'000 ? kPagesInLongChats : kPages;
  std::vector<double> times(static_cast<size_t>(pages));
  for (auto _ : state) {
    auto screen = c.openScreen();
    while (screen->currentPage() <= Depth) screen->loadMessages();
    const size_t before = screen->messageArray().size();
    for (double& time : times) {
      const auto start = Clock::now();
      screen->loadMessages();
      time = since(start);
    }
    std::nth_element(times.begin(), times.begin() + pages / 2, times.end());
    state.SetIterationTime(times[static_cast<size_t>(pages / 2)]);
    if (screen->messageArray().size() != before + static_cast<size_t>(pages) * 20)
      return state.SkipWithError("a page was not 20 messages");
    c.close();
  }
}

// A page's time is a small part of its iteration, which opens the screen and the pages before it
// outside the time: a minimum time of pages would repeat those hundreds of times, so the counts are
// fixed. Deep in a long chat: 100 pages (2,000 rows) open, then 500 (10,000 rows).
template <int Iterations>
void fixedIterations(benchmark::internal::Benchmark* b) {
  b->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(Iterations);
}
void opening(benchmark::internal::Benchmark* b) { b->UseManualTime()->Unit(benchmark::kMicrosecond); }

const bench::Side kOpen100{"BM_ChatOpen/100", &BM_ChatOpen<100>, &opening};
const bench::Side kPage100{"BM_ChatFurtherPage/100", &BM_ChatPage<100, 1>, &fixedIterations<50>};
const bench::Side kPage100k{"BM_ChatFurtherPage/100000", &BM_ChatPage<100'000, 1>, &fixedIterations<50>};

const bool kPairs = [] {
  bench::inRounds("chat open, 10,000 messages / 100", {"BM_ChatOpen/10000", &BM_ChatOpen<10'000>, &opening}, kOpen100,
                  1.5, bench::Clock::Wall);
  bench::inRounds("chat open, 100,000 messages / 100", {"BM_ChatOpen/100000", &BM_ChatOpen<100'000>, &opening},
                  kOpen100, 1.5, bench::Clock::Wall);
  bench::inRounds("chat further page, 10,000 messages / 100",
                  {"BM_ChatFurtherPage/10000", &BM_ChatPage<10'000, 1>, &fixedIterations<50>}, kPage100, 1.5,
                  bench::Clock::Wall);
  bench::inRounds("chat further page, 100,000 messages / 100", kPage100k, kPage100, 1.5, bench::Clock::Wall);
  bench::inRounds("chat page after 100 pages / after 1, 100,000 messages",
                  {"BM_ChatPageAfter100Pages/100000", &BM_ChatPage<100'000, 100>, &fixedIterations<20>}, kPage100k, 1.5,
                  bench::Clock::Wall);
  bench::inRounds("chat page after 500 pages / after 1, 100,000 messages",
                  {"BM_ChatPageAfter500Pages/100000", &BM_ChatPage<100'000, 500>, &fixedIterations<5>}, kPage100k, 1.5,
                  bench::Clock::Wall);
  return true;
}();

}  // namespace

int main(int argc, char** argv) {
  // The screens register as in the program, the first time one is asked for.
  ui::Nib::setRegistrations(&registerInterfaceFiles);
  // The screens log every missing picture and the store every index it makes; the figures stay
  // readable without them.
  if (!std::freopen("/dev/null", "w", stderr)) return 1;
  // The program run from the command line makes the folder and puts it away; the processes it starts
  // find it in their environment.
  std::string folder;
  if (!std::getenv(kFolderVariable)) {
    char name[] = "/tmp/bench_chat_XXXXXX";
    if (!mkdtemp(name)) return 1;
    folder = name;
    setenv(kFolderVariable, name, 1);
  }
  const int status = bench::runMain(argc, argv);
  delete gChats;
  if (!folder.empty()) foundation::paths::removePath(folder);
  return status;
}
