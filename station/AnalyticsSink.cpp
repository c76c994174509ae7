#include "station/AnalyticsSink.h"

#include "station/LogMasker.h"

#include "platform/foundation/Logger.h"

#include "MobileAnalysis.pb.h"
#include "OstrelCommon.pb.h"

#include <google/protobuf/io/coded_stream.h>
#include <google/protobuf/wire_format_lite.h>
#include <asio.hpp>

#include <array>
#include <fstream>
#include <ostream>
#include <set>
#include <thread>

namespace station {

namespace {

std::string hexBytes(const std::string& bytes) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size() * 2);
  for (unsigned char c : bytes) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

// How many fields the record carried that its schema does not know.
int unknownFieldCount(const std::string& unknown) {
  google::protobuf::io::CodedInputStream in(reinterpret_cast<const uint8_t*>(unknown.data()),
                                            static_cast<int>(unknown.size()));
  int count = 0;
  while (uint32_t tag = in.ReadTag()) {
    if (!google::protobuf::internal::WireFormatLite::SkipField(&in, tag)) break;
    ++count;
  }
  return count;
}

// The present fields of a record, by their schema names: the records are built with the lite
// runtime, which carries no field names, so the log server keeps its own list of them.
#define TVAPP_FIELD(name, member) \
  if (r.has_##member()) out[name] = r.member()
nlohmann::json fieldsOf(const client_session& r) {
  nlohmann::json out = nlohmann::json::object();
  TVAPP_FIELD("appkey", appkey);
  TVAPP_FIELD("uuid", uuid);
  TVAPP_FIELD("sessionid", sessionid);
  TVAPP_FIELD("channel", channel);
  TVAPP_FIELD("appVersion", appversion);
  TVAPP_FIELD("deviceInfo", deviceinfo);
  TVAPP_FIELD("userId", userid);
  TVAPP_FIELD("datetime", datetime);
  return out;
}
nlohmann::json fieldsOf(const action_log& r) {
  nlohmann::json out = nlohmann::json::object();
  TVAPP_FIELD("appkey", appkey);
  TVAPP_FIELD("uuid", uuid);
  TVAPP_FIELD("sessionid", sessionid);
  TVAPP_FIELD("ctx", ctx);
  TVAPP_FIELD("pagename", pagename);
  TVAPP_FIELD("action", action);
  TVAPP_FIELD("extendinfo", extendinfo);
  TVAPP_FIELD("userId", userid);
  TVAPP_FIELD("datetime", datetime);
  TVAPP_FIELD("endDatetime", enddatetime);
  return out;
}
nlohmann::json fieldsOf(const error_log& r) {
  nlohmann::json out = nlohmann::json::object();
  TVAPP_FIELD("appkey", appkey);
  TVAPP_FIELD("uuid", uuid);
  TVAPP_FIELD("sessionid", sessionid);
  TVAPP_FIELD("ctx", ctx);
  TVAPP_FIELD("errmsg", errmsg);
  TVAPP_FIELD("userId", userid);
  TVAPP_FIELD("datetime", datetime);
  return out;
}
#undef TVAPP_FIELD

// Decodes a record named by its envelope into `json`; false for a name the log server does not know.
template <typename Record>
void decodeRecord(const std::string& bytes, nlohmann::json& json) {
  Record record;
  if (!record.ParsePartialFromString(bytes)) {
    json["error"] = "record cannot be decoded";
    json["msgData"] = hexBytes(bytes);
    return;
  }
  nlohmann::json fields = fieldsOf(record);
  if (int unknown = unknownFieldCount(record.unknown_fields()); unknown > 0) fields["unknownFields"] = unknown;
  json["record"] = std::move(fields);
  if (!record.IsInitialized()) json["recordIncomplete"] = record.InitializationErrorString();
}

bool decodeRecordNamed(const std::string& name, const std::string& bytes, nlohmann::json& json) {
  if (name == "client_session")
    decodeRecord<client_session>(bytes, json);
  else if (name == "action_log")
    decodeRecord<action_log>(bytes, json);
  else if (name == "error_log")
    decodeRecord<error_log>(bytes, json);
  else
    return false;
  return true;
}

// Far above any record the application writes (a few hundred bytes to a few kilobytes).
constexpr size_t kMaxEnvelope = 4 << 20;

struct Connection {
  explicit Connection(asio::io_context& io) : socket(io), idle(io) {}
  asio::ip::tcp::socket socket;
  asio::steady_timer idle;
  uint64_t number = 0;
  std::string bytes;
  std::array<char, 8192> buffer{};
  bool done = false;
};

}  // namespace

struct AnalyticsSink::Impl : std::enable_shared_from_this<Impl> {
  // Everything below the mutex is shared with the worker thread.
  mutable std::mutex mutex;
  std::vector<Record> records;
  uint64_t connections = 0;
  std::string logPath;
  std::ostream* logStream = nullptr;
  std::chrono::milliseconds idleTimeout{std::chrono::minutes(2)};

  std::unique_ptr<asio::io_context> io;
  std::unique_ptr<asio::ip::tcp::acceptor> acceptor;
  std::set<std::shared_ptr<Connection>> open;  // worker thread only
  std::thread thread;
  uint16_t port = 0;
  std::string startError;

  void accept() {
    auto conn = std::make_shared<Connection>(*io);
    acceptor->async_accept(conn->socket, [this, conn](const asio::error_code& ec) {
      if (ec) return;  // the listener was closed
      {
        std::lock_guard lock(mutex);
        conn->number = ++connections;
      }
      open.insert(conn);
      armIdle(conn);
      read(conn);
      accept();
    });
  }

  void armIdle(const std::shared_ptr<Connection>& conn) {
    std::chrono::milliseconds timeout;
    {
      std::lock_guard lock(mutex);
      timeout = idleTimeout;
    }
    conn->idle.expires_after(timeout);
    conn->idle.async_wait([this, conn](const asio::error_code& ec) {
      if (!ec && !conn->done) end(conn, "idle time-out");
    });
  }

  void read(const std::shared_ptr<Connection>& conn) {
    conn->socket.async_read_some(asio::buffer(conn->buffer), [this, conn](const asio::error_code& ec, size_t n) {
      if (conn->done) return;
      if (!ec) {
        if (conn->bytes.size() + n > kMaxEnvelope) {
          // No envelope is this large; a peer that keeps sending is cut off, not buffered forever.
          foundation::log::error("analytics connection " + std::to_string(conn->number) + " sent more than " +
                                 std::to_string(kMaxEnvelope) + " bytes; closed");
          conn->bytes.clear();
          return end(conn, "too large");
        }
        conn->bytes.append(conn->buffer.data(), n);
        armIdle(conn);
        return read(conn);
      }
      // The client's close ends the envelope.
      end(conn, ec == asio::error::eof ? "" : ec.message());
    });
  }

  // Ends a connection; `cut` says why when it was not the client's close.
  void end(const std::shared_ptr<Connection>& conn, const std::string& cut) {
    conn->done = true;
    asio::error_code ignored;
    conn->idle.cancel();
    conn->socket.close(ignored);
    open.erase(conn);
    if (conn->bytes.empty()) return;  // an idle connection carries nothing
    Record record = decode(conn->bytes);
    record.connection = conn->number;
    record.closedByClient = cut.empty();
    // Bytes whose connection did not end by the client's close may be a cut envelope.
    if (!cut.empty()) record.json["cut"] = cut;
    write(record);
  }

  void write(Record& record) {
    std::string line = LogMasker::maskJson(record.json.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
    std::lock_guard lock(mutex);
    if (logStream) {
      *logStream << line << '\n';
      logStream->flush();
    } else if (!logPath.empty()) {
      std::ofstream file(logPath, std::ios::app);
      if (file) file << line << '\n';
      if (!file) foundation::log::error("analytics log cannot be written: " + logPath);
    } else {
      foundation::log::info("analytics " + line);
    }
    records.push_back(std::move(record));
  }
};

AnalyticsSink::AnalyticsSink() : impl_(std::make_shared<Impl>()) {}

AnalyticsSink::~AnalyticsSink() { stop(); }

void AnalyticsSink::setLogFile(const std::string& path) {
  std::lock_guard lock(impl_->mutex);
  impl_->logPath = path;
  impl_->logStream = nullptr;
}

void AnalyticsSink::setLogStream(std::ostream* stream) {
  std::lock_guard lock(impl_->mutex);
  impl_->logStream = stream;
}

void AnalyticsSink::setIdleTimeout(std::chrono::milliseconds timeout) {
  std::lock_guard lock(impl_->mutex);
  impl_->idleTimeout = timeout;
}

bool AnalyticsSink::start(uint16_t port) {
  auto& d = *impl_;
  if (d.thread.joinable()) return true;
  d.io = std::make_unique<asio::io_context>();
  d.startError.clear();
  try {
    asio::ip::tcp::endpoint endpoint(asio::ip::address_v4::loopback(), port);
    d.acceptor = std::make_unique<asio::ip::tcp::acceptor>(*d.io);
    d.acceptor->open(endpoint.protocol());
    // A restarted sink takes its port back while old connections linger in TIME_WAIT.
    d.acceptor->set_option(asio::ip::tcp::acceptor::reuse_address(true));
    d.acceptor->bind(endpoint);
    d.acceptor->listen();
    d.port = d.acceptor->local_endpoint().port();
  } catch (const asio::system_error& e) {
    d.startError = e.code().message();
  } catch (const std::exception& e) {
    d.startError = e.what();
  }
  // Said by whoever started the sink, in its own sentence.
  if (!d.startError.empty()) {
    d.acceptor.reset();
    d.io.reset();
    return false;
  }
  d.accept();
  d.thread = std::thread([io = d.io.get()] { io->run(); });
  return true;
}

void AnalyticsSink::stop() {
  auto& d = *impl_;
  if (!d.thread.joinable()) return;
  asio::post(*d.io, [&d] {
    asio::error_code ignored;
    d.acceptor->close(ignored);
    // What a connection carried so far is still logged, as a server shutting down in order would.
    auto open = d.open;
    for (const auto& conn : open) d.end(conn, "sink stopped");
  });
  // With the listener and the connections closed, their handlers finish and the worker's run ends.
  d.thread.join();
  d.open.clear();
  d.acceptor.reset();
  d.io.reset();
}

bool AnalyticsSink::isRunning() const { return impl_->thread.joinable(); }

uint16_t AnalyticsSink::port() const { return impl_->port; }

const std::string& AnalyticsSink::startError() const { return impl_->startError; }

std::vector<AnalyticsSink::Record> AnalyticsSink::records() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->records;
}

size_t AnalyticsSink::recordCount() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->records.size();
}

uint64_t AnalyticsSink::connectionCount() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->connections;
}

void AnalyticsSink::clearRecords() {
  std::lock_guard lock(impl_->mutex);
  impl_->records.clear();
}

AnalyticsSink::Record AnalyticsSink::decode(const std::string& bytes) {
  Record record;
  record.bytes = bytes;
  ostrel_common envelope;
  if (!envelope.ParsePartialFromString(bytes)) {
    record.json = {{"error", "not an analytics envelope"}, {"size", bytes.size()}, {"bytes", hexBytes(bytes)}};
    return record;
  }
  record.decoded = true;
  record.json = {
      {"msgType", envelope.msgtype()}, {"msgRequest", envelope.msgrequest()}, {"msgResponse", envelope.msgresponse()}};
  if (!envelope.IsInitialized()) record.json["incomplete"] = envelope.InitializationErrorString();
  if (!decodeRecordNamed(envelope.msgrequest(), envelope.msgdata(), record.json))
    record.json["msgData"] = hexBytes(envelope.msgdata());
  return record;
}

}  // namespace station
