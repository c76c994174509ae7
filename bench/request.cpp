// The request layer's costs: building and signing a list request, turning a 15-item list reply into
// ContentModels (against parsing the same bytes alone; goal: at most 1.5 times), one round trip to
// the station on loopback, and the HTTP client's two paths on the same kept-alive loopback server:
// the blocking one against bare libcurl (goal: at most 1.5 times), the asynchronous one against the
// least program of its own design (goal: at most 1.15 times), with bare libcurl printed beside it
// (bench/README.md says why).
#include "lib/DataCenter/ContentModel.h"
#include "lib/DataCenter/DataEncrypt.h"
#include "lib/DataCenter/class/netService/MobService.h"
#include "lib/DataCenter/class/netService/RequestContext.h"
#include "lib/DataCenter/class/userService/UserService.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/RunLoop.h"
#include "platform/net/HttpClient.h"
#include "program/AppComposition.h"
#include "program/AppServices.h"
#include "program/InterfaceFiles.h"
#include "station/Station.h"

#include "Ratios.h"
#include "platform/ui/Nib.h"

#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <httplib.h>

#include <fcntl.h>
#include <unistd.h>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <thread>

namespace {

const std::string kListAction = "mob.php?m=mobile&c=index&a=lists&_version=v2";
const std::string kK20 =
    "isTopic,catid,typeid,title,inputtime,updatetime,description,thumb,id,keyword,contenttype,full_path,seriestotal,"
    "switch_type,switch_value_iphone,copyfrom,audiourl,pictureurls,videourl,voteid";

// A list reply as the content host sends it: 15 items of the station's sample data.
const std::string& listReply() {
  static const std::string bytes = [] {
    station::Station sample;
    Json items = sample.data("lists")["12"];
    Json page = Json::array();
    for (size_t i = 0; i < 15 && i < items.size(); ++i) page.push_back(items[i]);
    return foundation::toCompactJson({{"code", 0}, {"message", "成功"}, {"data", page}});
  }();
  return bytes;
}

void BM_BuildAndSignListRequest(benchmark::State& state) {
  const Json params = {{"catid", "12"}, {"page", 1}, {"pagesize", 15}, {"_lk", kK20}};
  auto& mob = MobService::sharedInstance();
  for (auto _ : state) benchmark::DoNotOptimize(mob.buildRequest(params, kListAction));
}
BENCHMARK(BM_BuildAndSignListRequest);

void BM_ParseListReply(benchmark::State& state) {
  const std::string& bytes = listReply();
  for (auto _ : state) benchmark::DoNotOptimize(foundation::parseJson(bytes));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}

void BM_MapListReplyIntoContentModels(benchmark::State& state) {
  const std::string& bytes = listReply();
  for (auto _ : state) {
    ResponseModel r = NetService::responseFromReply(bytes, NetService::Mapping::ModelArray, modelClass<ContentModel>());
    if (r.models<ContentModel>().size() != 15) state.SkipWithError("the reply did not map into 15 items");
    benchmark::DoNotOptimize(r);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}

// Arg 0: an address the station does not know (its 404 page); 1: the list.
void BM_AsyncRoundTripToTheStation(benchmark::State& state) {
  station::Station station;
  if (!station.start(0)) {
    state.SkipWithError("the station could not start");
    return;
  }
  foundation::RunLoop loop(foundation::SystemClock::instance());
  auto& mob = MobService::sharedInstance();
  mob.setHostName(station.hostUrl("mob"));
  const Json params = {{"catid", "12"}, {"page", 1}, {"pagesize", 15}, {"_lk", kK20}};
  const bool list = state.range(0) != 0;
  for (auto _ : state) {
    bool done = false;
    int64_t code = -1;
    mob.requestWithInfo(
        params, list ? kListAction : "nothing", "POST",
        [&](const ResponseModel& r) {
          code = r.code();
          done = true;
        },
        [&](const std::string&) { done = true; });
    if (!loop.runUntil([&] { return done; }, 10)) {
      state.SkipWithError("the station did not answer");
      break;
    }
    if (list && code != 0) {
      state.SkipWithError("the station did not accept the request");
      break;
    }
  }
  station.stop();
}
BENCHMARK(BM_AsyncRoundTripToTheStation)->Arg(0)->Arg(1)->UseRealTime();

// A loopback server that keeps connections open between requests, as the broadcaster's hosts do,
// and answers a small JSON reply.
class KeepAliveServer {
 public:
  KeepAliveServer() {
    server_.set_keep_alive_max_count(1 << 30);
    server_.set_keep_alive_timeout(60);
    server_.set_tcp_nodelay(true);
    server_.Get("/ping", [](const httplib::Request&, httplib::Response& res) {
      res.set_content("{\"code\":0,\"message\":\"ok\"}", "application/json");
    });
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::yield();
  }
  ~KeepAliveServer() {
    server_.stop();
    thread_.join();
  }
  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/ping"; }

 private:
  httplib::Server server_;
  int port_ = 0;
  std::thread thread_;
};

KeepAliveServer& keepAliveServer() {
  static KeepAliveServer server;
  return server;
}

size_t keepBody(char* data, size_t size, size_t count, void* user) {
  static_cast<std::string*>(user)->append(data, size * count);
  return size * count;
}

// Every side of the GET pairs keeps what it is made of for its whole process: ours its client's
// network thread and connection pool, each reference its easy handle, or its worker thread and multi
// handle, and each its connection, opened by one untimed GET before the first repetition. A
// reference that made a new thread and multi handle for every repetition fell into a slow mode of
// its own (its median 4 to 9 times its usual) while ours kept its thread, and a regression of ours
// that size would have read as met.
bool warmedUp(const char* side) {
  static std::set<std::string> warm;
  return !warm.insert(side).second;
}

// The floor: one easy handle performing the same GET again and again on its kept-alive connection.
// Made after the server, so that at the process's end the connection closes before the server,
// which would otherwise wait out its keep-alive time for it.
struct BareHandle {
  CURL* easy = curl_easy_init();
  std::string body;
  ~BareHandle() { curl_easy_cleanup(easy); }
};

void BM_HttpGetBareLibcurl(benchmark::State& state) {
  const std::string url = keepAliveServer().url();
  static BareHandle bare;
  CURL* easy = bare.easy;
  std::string& body = bare.body;
  curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &keepBody);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, &body);
  if (!warmedUp("bare")) curl_easy_perform(easy);
  for (auto _ : state) {
    body.clear();
    if (curl_easy_perform(easy) != CURLE_OK || body.empty()) {
      state.SkipWithError("the loopback server did not answer");
      break;
    }
  }
}

void BM_HttpGetBlocking(benchmark::State& state) {
  net::HttpRequest request;
  request.url = keepAliveServer().url();
  if (!warmedUp("blocking")) net::HttpClient::shared().sendBlocking(request);
  for (auto _ : state) {
    net::HttpResult result = net::HttpClient::shared().sendBlocking(request);
    if (!result.ok || result.response.body.empty()) {
      state.SkipWithError(("the loopback server did not answer: " + result.error).c_str());
      break;
    }
  }
}

// From send to the completion on the main loop.
void BM_HttpGetAsync(benchmark::State& state) {
  static foundation::RunLoop loop(foundation::SystemClock::instance());
  net::HttpRequest request;
  request.url = keepAliveServer().url();
  auto get = [&] {
    bool done = false, ok = false;
    net::RequestHandle handle = net::HttpClient::shared().send(request, [&](const net::HttpResult& r) {
      ok = r.ok && !r.response.body.empty();
      done = true;
    });
    loop.runUntil([&] { return done; }, 10);
    return ok;
  };
  if (!warmedUp("async")) get();
  for (auto _ : state) {
    if (!get()) {
      state.SkipWithError("the loopback server did not answer");
      break;
    }
  }
}

// The reference of the asynchronous GET: the least program of the same design and nothing else. A
// libcurl multi loop runs on a thread of its own, woken through its pipe (curl_multi_wakeup) when a
// request is handed to it, and hands each completion to a main loop through a mutex and a condition
// variable. What ours costs beyond it is ours; what both cost beyond bare libcurl is the design's.
class MinimalAsyncDesign {
 public:
  MinimalAsyncDesign() : multi_(curl_multi_init()), worker_([this] { transfers(); }) {}
  ~MinimalAsyncDesign() {
    {
      std::lock_guard<std::mutex> lock(workerMutex_);
      stopping_ = true;
    }
    curl_multi_wakeup(multi_);
    worker_.join();
    for (CURL* easy : idle_) curl_easy_cleanup(easy);
    curl_multi_cleanup(multi_);
  }

  // Sends a GET from the main loop; the completion runs on the main loop.
  void get(const std::string& url, std::function<void(bool ok, std::string body)> completion) {
    {
      std::lock_guard<std::mutex> lock(workerMutex_);
      asked_.push_back({url, std::move(completion), {}});
    }
    curl_multi_wakeup(multi_);
  }

  // The main loop: runs what the worker posted until the condition holds.
  void runUntil(const std::function<bool()>& done) {
    while (!done()) {
      std::function<void()> task;
      {
        std::unique_lock<std::mutex> lock(mainMutex_);
        posted_.wait(lock, [this] { return !tasks_.empty(); });
        task = std::move(tasks_.front());
        tasks_.pop_front();
      }
      task();
    }
  }

 private:
  struct Transfer {
    std::string url;
    std::function<void(bool, std::string)> completion;
    std::string body;
  };

  void post(std::function<void()> task) {
    {
      std::lock_guard<std::mutex> lock(mainMutex_);
      tasks_.push_back(std::move(task));
    }
    posted_.notify_one();
  }

  void transfers() {
    std::map<CURL*, Transfer> running;
    for (;;) {
      std::deque<Transfer> asked;
      {
        std::lock_guard<std::mutex> lock(workerMutex_);
        if (stopping_) break;
        asked.swap(asked_);
      }
      for (Transfer& t : asked) {
        CURL* easy = idle_.empty() ? curl_easy_init() : idle_.back();
        if (!idle_.empty()) idle_.pop_back();
        Transfer& kept = running[easy] = std::move(t);
        curl_easy_setopt(easy, CURLOPT_URL, kept.url.c_str());
        curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &keepBody);
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, &kept.body);
        curl_multi_add_handle(multi_, easy);
      }
      int active = 0;
      curl_multi_perform(multi_, &active);
      int left = 0;
      while (CURLMsg* message = curl_multi_info_read(multi_, &left)) {
        if (message->msg != CURLMSG_DONE) continue;
        CURL* easy = message->easy_handle;
        const bool ok = message->data.result == CURLE_OK;
        curl_multi_remove_handle(multi_, easy);
        auto found = running.find(easy);
        post([completion = std::move(found->second.completion), ok, body = std::move(found->second.body)]() mutable {
          completion(ok, std::move(body));
        });
        running.erase(found);
        idle_.push_back(easy);
      }
      curl_multi_poll(multi_, nullptr, 0, 1000, nullptr);
    }
    for (auto& [easy, transfer] : running) {
      curl_multi_remove_handle(multi_, easy);
      idle_.push_back(easy);
    }
  }

  CURLM* multi_;
  std::vector<CURL*> idle_;  // the worker's, then the destructor's once it has joined
  std::mutex workerMutex_;
  std::deque<Transfer> asked_;
  bool stopping_ = false;
  std::mutex mainMutex_;
  std::condition_variable posted_;
  std::deque<std::function<void()>> tasks_;
  std::thread worker_;
};

void BM_HttpGetMinimalDesign(benchmark::State& state) {
  const std::string url = keepAliveServer().url();
  static MinimalAsyncDesign design;  // after the server, as the bare handle is
  auto get = [&] {
    bool done = false, ok = false;
    design.get(url, [&](bool transferred, std::string body) {
      ok = transferred && !body.empty();
      done = true;
    });
    design.runUntil([&] { return done; });
    return ok;
  };
  if (!warmedUp("design")) get();
  for (auto _ : state) {
    if (!get()) {
      state.SkipWithError("the loopback server did not answer");
      break;
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  // The screens register as in the program, the first time one is asked for.
  ui::Nib::setRegistrations(&registerInterfaceFiles);
  // The request layer logs every request and reply; keep the figures readable.
  int devnull = ::open("/dev/null", O_WRONLY);
  if (devnull >= 0) ::dup2(devnull, STDERR_FILENO);
  foundation::paths::setHome(
      (std::filesystem::temp_directory_path() / ("tvapp-bench-" + std::to_string(getpid()))).string());
  if (!foundation::Bundle::selectEdition("VelMora")) return 1;
  RequestContext::sharedInstance().setEncryptKey(foundation::Bundle::main().infoString("kEncryptKey").value_or(""));
  RequestContext::sharedInstance().setFunKey(foundation::Bundle::main().infoString("kGameKey").value_or(""));
  // Signed in, as the program's requests mostly are: the request layer asks its session for the token.
  AppComposition::installServiceHooks(AppServices::current());
  UserService::sharedInstance().saveUserInfo({{"userid", "1001"}, {"auth", "bench-token"}});

  // A few microseconds each, so the parse's time moved by half with what the other benchmarks left in
  // the process before it: the pair runs in a process of its own.
  bench::alone("BM_ParseListReply", &BM_ParseListReply);
  bench::alone("BM_MapListReplyIntoContentModels", &BM_MapListReplyIntoContentModels);
  bench::compare("mapping a 15-item list reply / parsing it alone", "BM_MapListReplyIntoContentModels",
                 "BM_ParseListReply", 1.5, bench::Clock::Cpu);
  // Wall time: the asynchronous path's cost is mostly waiting for the other threads: the request goes
  // to libcurl's thread and its completion comes back to the main loop. That is the design's, and
  // the least program of the design is its reference; bare libcurl is shown beside it.
  //
  // A round trip on loopback is two cross-processor wake-ups, whose cost comes in modes that last
  // from a fraction of a second to a whole process's life (which of the server's threads answers the
  // connection, and where it wakes against the client). The GET pairs are timed in rounds, one
  // process a side, the order alternating, as the store's are; each side is the median of 21
  // repetitions of a hundredth of a second in its process.
  const auto getSide = [](benchmark::internal::Benchmark* b) { b->UseRealTime()->MinTime(0.01)->Repetitions(21); };
  const bench::Side blocking{"BM_HttpGetBlocking", &BM_HttpGetBlocking, getSide};
  const bench::Side async{"BM_HttpGetAsync", &BM_HttpGetAsync, getSide};
  const bench::Side bare{"BM_HttpGetBareLibcurl", &BM_HttpGetBareLibcurl, getSide};
  const bench::Side design{"BM_HttpGetMinimalDesign", &BM_HttpGetMinimalDesign, getSide};
  bench::inRounds("HTTP GET, blocking / bare libcurl (same kept-alive connection)", blocking, bare, 1.5,
                  bench::Clock::Wall);
  bench::inRounds(
      "HTTP GET, asynchronous to the main loop / the least program of its design (same kept-alive "
      "connection)",
      async, design, 1.15, bench::Clock::Wall);
  bench::inRounds("HTTP GET, asynchronous to the main loop / bare libcurl (same kept-alive connection)", async, bare, 0,
                  bench::Clock::Wall);
  const int status = bench::runMain(argc, argv);
  std::error_code ec;
  std::filesystem::remove_all(foundation::paths::home(), ec);
  return status;
}
