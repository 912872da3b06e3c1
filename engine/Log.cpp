#include "engine/Log.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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
    LogLevel level = levelFromEnvironment();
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
    return state().level;
}

void setLogSink(LogSink sink)
{
    std::lock_guard<std::mutex> lock(state().mutex);
    state().sink = std::move(sink);
}

void logMessage(LogLevel level, const char* tag, const char* fmt, ...)
{
    LogState& s = state();
    if (level < s.level || level == LogLevel::Silent) return;

    // Most lines fit the stack buffer; a longer one is formatted again in full.
    char buffer[512];
    std::string text;
    va_list args;
    va_start(args, fmt);
    va_list again;
    va_copy(again, args);
    const int n = std::vsnprintf(buffer, sizeof buffer, fmt, args);
    va_end(args);
    if (n < 0) {
        text = fmt; // a broken format: show it as it is
    } else if (static_cast<size_t>(n) < sizeof buffer) {
        text.assign(buffer, static_cast<size_t>(n));
    } else {
        text.resize(static_cast<size_t>(n) + 1);
        std::vsnprintf(text.data(), text.size(), fmt, again);
        text.resize(static_cast<size_t>(n));
    }
    va_end(again);

    std::lock_guard<std::mutex> lock(s.mutex);
    if (s.sink) {
        s.sink(level, tag ? tag : "", text);
    } else {
        std::fprintf(stderr, "%s/%s: %s\n", levelName(level), tag ? tag : "", text.c_str());
    }
}

} // namespace eng
