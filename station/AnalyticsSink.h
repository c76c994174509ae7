#pragma once

#include <chrono>
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace station {

// The station's log server: accepts analytics connections on loopback, reads each to its end
// (one serialized envelope per connection, no framing), decodes the envelope and its record with
// the application's own schemas and writes one JSON line per record to its log. The decoded
// records are kept, in arrival order, for tests.
class AnalyticsSink {
 public:
  struct Record {
    uint64_t connection = 0;      // which accepted connection carried it, counting from 1
    bool closedByClient = false;  // the connection ended by the client's close, not by our time-out
    std::string bytes;            // everything the connection carried
    bool decoded = false;         // false: the bytes are no envelope
    nlohmann::json json;          // the log line's content
  };

  AnalyticsSink();
  ~AnalyticsSink();
  AnalyticsSink(const AnalyticsSink&) = delete;
  AnalyticsSink& operator=(const AnalyticsSink&) = delete;

  // Log lines go to this file (appended) ...
  void setLogFile(const std::string& path);
  // ... or to this stream (which must outlive the sink); with neither, to the station's logger.
  void setLogStream(std::ostream* stream);
  // A client holds a connection open while it has nothing to send, and reconnects at once when it
  // ends. A log server keeps such a connection for minutes (2 minutes unless set): dropping it
  // sooner only makes the client connect again and again, keeping a phone's radio awake for
  // nothing. A connection idle that long is closed, so a client that vanished frees its slot.
  void setIdleTimeout(std::chrono::milliseconds timeout);

  // Listens on 127.0.0.1:port (0: a free port). False when the port cannot be bound, and
  // startError() says why ("Address already in use").
  [[nodiscard]] bool start(uint16_t port);
  const std::string& startError() const;
  // Closes the listener and every open connection, logging what each carried so far.
  // start() may be called again.
  void stop();
  bool isRunning() const;
  // The port listened on (after start).
  uint16_t port() const;

  std::vector<Record> records() const;
  size_t recordCount() const;
  uint64_t connectionCount() const;
  void clearRecords();

  // The log line of an envelope's bytes; decoded false when they are no envelope.
  static Record decode(const std::string& bytes);

 private:
  struct Impl;
  std::shared_ptr<Impl> impl_;
};

}  // namespace station
