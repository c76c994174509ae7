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

#include <sched.h>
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
    // In use the server is another machine. Here it has the first of the program's processors and
    // the client the second (a process or a thread runs where its maker ran when it was made). Left
    // to the scheduler the two met on a processor by chance: an upload took 130 or 230 ms by where
    // they fell, a side's median was of whichever mode its process met, and rounds of the queue
    // against the bare transfer read 1.15 and 1.19 in two runs, 0.97 to 1.02 pinned.
    cpu_set_t allowed, one;
    std::vector<int> cpus;
    if (sched_getaffinity(0, sizeof allowed, &allowed) == 0)
      for (int cpu = 0; cpu < CPU_SETSIZE && cpus.size() < 2; ++cpu)
        if (CPU_ISSET(cpu, &allowed)) cpus.push_back(cpu);
    auto runOn = [&](int cpu) {
      CPU_ZERO(&one);
      CPU_SET(cpu, &one);
      sched_setaffinity(0, sizeof one, &one);
    };
    if (cpus.size() == 2) runOn(cpus[0]);
    const bool started = server.start(0, 0, (folder / "root").string());
    if (cpus.size() == 2) runOn(cpus[1]);
    if (!started) {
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

// One run of 36 uploads a side, shuffled between the two, still missed its goal now and then: 1.21
// in one run (the queue's median 168 ms against 139, both spread by a sixth), 0.94 to 1.03 in six
// runs just after. So the pair is timed in rounds, one process a side (bench::inRounds), each side
// the median of seven uploads in its process.
void uploads(benchmark::internal::Benchmark* b) {
  b->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(7);
}

}  // namespace

int main(int argc, char** argv) {
  bench::inRounds("FTP upload of 256 MB, queue / bare libcurl (same buffer)",
                  {"BM_FtpQueueUpload", &BM_FtpQueueUpload, &uploads}, {"BM_CurlStor", &BM_CurlStor, &uploads}, 1.11,
                  bench::Clock::Wall);
  return bench::runMain(argc, argv, /*onlyRounds=*/true);
}
