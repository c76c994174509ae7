// The upload queue against libcurl's own STOR: the same 256 MB file to the same vsftpd on
// loopback, with the same upload buffer. The queue should keep at least 90 % of the bare transfer's
// throughput (its time at most 1.11 times the bare one's).
//
// The file and the server's upload folder are in memory (/dev/shm where there is one): on disk, the
// kernel's writeback of the gigabytes written here slows whichever side runs while it flushes, which
// is not what the pair compares.
#include "platform/foundation/RunLoop.h"
#include "platform/net/FtpRequestQueue.h"
#include "station/FtpServer.h"

#include "Ratios.h"

#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr size_t kFileSize = 256u * 1024 * 1024;
// The upload buffer the queue gives libcurl (kUploadBufferSize in platform/net/FtpRequestQueue.cpp):
// the bare transfer reads in the same pieces, so the comparison is of the queue, not of the buffer.
constexpr long kUploadBufferSize = 512 * 1024;

struct Fixture {
  station::FtpServer server;
  std::filesystem::path folder;  // the file and the upload folder
  std::string file;
  bool ready = false;

  Fixture() {
    std::error_code ec;
    const std::filesystem::path memory = "/dev/shm";
    folder = (std::filesystem::is_directory(memory, ec) ? memory : std::filesystem::temp_directory_path()) /
             ("bench-ftp-" + std::to_string(::getpid()));
    if (!std::filesystem::create_directories(folder / "root", ec)) {
      std::fprintf(stderr, "bench_ftp: cannot make %s\n", folder.c_str());
      return;
    }
    if (!server.start(0, 0, (folder / "root").string())) {
      std::fprintf(stderr, "bench_ftp: %s\n", server.startError().c_str());
      return;
    }
    file = (folder / "file.bin").string();
    std::vector<char> chunk(1024 * 1024);
    for (size_t i = 0; i < chunk.size(); ++i) chunk[i] = static_cast<char>((i * 2654435761u) >> 13);
    std::ofstream out(file, std::ios::binary);
    for (size_t written = 0; written < kFileSize; written += chunk.size()) out.write(chunk.data(), chunk.size());
    ready = static_cast<bool>(out);
  }
  ~Fixture() {
    server.stop();
    std::error_code ec;
    if (!folder.empty()) std::filesystem::remove_all(folder, ec);
  }
  std::string host() const { return "127.0.0.1:" + std::to_string(server.port()); }
};

Fixture& fixture() {
  static Fixture f;
  return f;
}

class Waiter : public net::FtpRequestQueueDelegate {
 public:
  void requestScheduled(const net::FtpRequestRef&) override {}
  void percentCompleted(const net::FtpRequestRef&, float) override {}
  void uploadCompleted(const net::FtpRequestRef&) override { done = ok = true; }
  void requestFailed(const net::FtpRequestRef&, const std::string& why) override {
    done = true;
    error = why;
  }
  bool done = false;
  bool ok = false;
  std::string error;
};

void BM_FtpQueueUpload(benchmark::State& state) {
  auto& f = fixture();
  if (!f.ready) return state.SkipWithError("no FTP server or no file");
  foundation::RunLoop loop;
  Waiter waiter;
  net::FtpRequestQueue queue(f.host(), "ftp", "bench", &waiter);
  for (auto _ : state) {
    waiter = Waiter();
    queue.addRequestForUploadingFile(f.file, "bench/queue.bin");
    queue.start();
    loop.runUntil([&] { return waiter.done; }, 600);
    if (!waiter.ok) return state.SkipWithError(waiter.error.c_str());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kFileSize));
}

void BM_CurlStor(benchmark::State& state) {
  auto& f = fixture();
  if (!f.ready) return state.SkipWithError("no FTP server or no file");
  CURL* curl = curl_easy_init();
  const std::string url = "ftp://" + f.host() + "/bench/curl.bin";
  for (auto _ : state) {
    FILE* in = std::fopen(f.file.c_str(), "rb");
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_USERNAME, "ftp");
    curl_easy_setopt(curl, CURLOPT_PASSWORD, "bench");
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(curl, CURLOPT_READDATA, in);
    curl_easy_setopt(curl, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(kFileSize));
    curl_easy_setopt(curl, CURLOPT_UPLOAD_BUFFERSIZE, kUploadBufferSize);
    curl_easy_setopt(curl, CURLOPT_FTP_CREATE_MISSING_DIRS, static_cast<long>(CURLFTP_CREATE_DIR_RETRY));
    const CURLcode code = curl_easy_perform(curl);
    std::fclose(in);
    if (code != CURLE_OK) return state.SkipWithError(curl_easy_strerror(code));
  }
  curl_easy_cleanup(curl);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kFileSize));
}

}  // namespace

// The two sides' figures wander by a tenth from run to run on a shared machine, as much as the goal
// allows: many repetitions of one upload each, which the program runs shuffled between the two
// sides (bench::runMain), so a burst of load falls on both alike and the medians are steady.
BENCHMARK(BM_FtpQueueUpload)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(36);
BENCHMARK(BM_CurlStor)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(36);

static const bool kPairs = [] {
  bench::compare("FTP upload of 256 MB, queue / bare libcurl (same buffer)",
                 "BM_FtpQueueUpload/iterations:1/repeats:36/real_time", "BM_CurlStor/iterations:1/repeats:36/real_time",
                 1.11);
  return true;
}();

int main(int argc, char** argv) { return bench::runMain(argc, argv); }
