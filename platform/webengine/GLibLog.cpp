#include "platform/webengine/GLibLog.h"

#include <glib.h>

#include <cstring>
#include <mutex>

namespace webengine {

namespace {

// GLib takes one writer for the process; it hands each line to the engine of the moment.
struct GLibLines {
  std::mutex mutex;
  std::function<void(bool error, const std::string& line)> log;  // under mutex
};

GLibLines& glibLines() {
  static GLibLines* lines = new GLibLines();  // lives for the process: GLib may write at exit
  return *lines;
}

GLogWriterOutput writeGLibLine(GLogLevelFlags level, const GLogField* fields, gsize count, gpointer) {
  // Debug and info lines are what GLib itself leaves out unless asked for.
  if (level & (G_LOG_LEVEL_DEBUG | G_LOG_LEVEL_INFO)) return G_LOG_WRITER_HANDLED;
  std::string domain, message;
  for (gsize i = 0; i < count; ++i) {
    const GLogField& field = fields[i];
    if (!field.value) continue;
    const char* text = static_cast<const char*>(field.value);
    std::string value = field.length < 0 ? std::string(text) : std::string(text, static_cast<size_t>(field.length));
    if (std::strcmp(field.key, "GLIB_DOMAIN") == 0) domain = std::move(value);
    if (std::strcmp(field.key, "MESSAGE") == 0) message = std::move(value);
  }
  std::function<void(bool, const std::string&)> log;
  {
    GLibLines& lines = glibLines();
    std::lock_guard lock(lines.mutex);
    log = lines.log;
  }
  if (log)
    log((level & (G_LOG_LEVEL_ERROR | G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_WARNING)) != 0,
        "web engine: " + (domain.empty() ? std::string() : domain + ": ") + message);
  return G_LOG_WRITER_HANDLED;
}

}  // namespace

void routeGLibLines(std::function<void(bool, const std::string&)> log) {
  {
    GLibLines& lines = glibLines();
    std::lock_guard lock(lines.mutex);
    lines.log = std::move(log);
  }
  // For the process, as GLib's writer is: GLib refuses a second writer.
  static std::once_flag once;
  std::call_once(once, [] { g_log_set_writer_func(writeGLibLine, nullptr, nullptr); });
}

}  // namespace webengine
