/*
 * Filters messages by level, formats the ones that pass and hands the text to the installed sink,
 * or to stderr when there is none. Level, sink and mutex sit in one state object built on first
 * use, which is also when the environment is read. The level is tested without the mutex, so a
 * dropped message costs no formatting or locking.
 */
#include "engine/Log.h"
#include "engine/TextFormat.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <atomic>
#include <mutex>
#include <string>

namespace eng {
namespace {

LogLevel levelFromEnvironment()
{
    const char* v = std::getenv("ORBLIX_LOG");
    if (!v) return LogLevel::Warn;
    if (!std::strcmp(v, "debug")) return LogLevel::Debug;
    if (!std::strcmp(v, "info")) return LogLevel::Info;
    if (!std::strcmp(v, "error")) return LogLevel::Error;
    if (!std::strcmp(v, "silent")) return LogLevel::Silent;
    return LogLevel::Warn;
}

struct LogState {
    std::atomic<LogLevel> level{levelFromEnvironment()}; // read by every thread that logs
    LogSink sink;
    std::mutex mutex; // helper threads (test servers) may log too
};

LogState& state()
{
    static LogState s;
    return s;
}

const char* levelName(LogLevel level)
{
    switch (level) {
    case LogLevel::Debug:
        return "D";
    case LogLevel::Info:
        return "I";
    case LogLevel::Warn:
        return "W";
    case LogLevel::Error:
        return "E";
    case LogLevel::Silent:
        break;
    }
    return "?";
}

} // namespace

void setLogLevel(LogLevel level)
{
    state().level = level;
}

LogLevel logLevel()
{
    return state().level.load();
}

void setLogSink(LogSink sink)
{
    std::lock_guard<std::mutex> lock(state().mutex);
    state().sink = std::move(sink);
}

void logMessage(LogLevel level, const char* tag, const char* fmt, ...)
{
    LogState& s = state();
    if (level < s.level.load() || level == LogLevel::Silent) return;

    va_list args;
    va_start(args, fmt);
    const std::string text = textFormatV(fmt, args); // a broken format shows as it is
    va_end(args);

    // Held while the sink runs, so output from several threads comes one message at a time. The
    // mutex is not recursive: a sink must not call setLogSink or log at a level that passes.
    std::lock_guard<std::mutex> lock(s.mutex);
    if (s.sink) {
        s.sink(level, tag ? tag : "", text);
    } else {
        std::fprintf(stderr, "%s/%s: %s\n", levelName(level), tag ? tag : "", text.c_str());
    }
}

} // namespace eng
