/*
 * Builds each log line as one complete string, then writes and flushes it to the current stream.
 * The stream and its path are shared state, touched only under one mutex, so lines from different
 * threads stay whole and a switch of file cannot close a stream in use.
 */
#include "server/AccessLog.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <mutex>

namespace server {

namespace {

std::string utcNow()
{
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    std::tm tm{};
    gmtime_r(&ts.tv_sec, &tm);
    char buf[40];
    std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%S", &tm);
    char out[80];
    // Integer division cuts rather than rounds: 7999999 ns is written as .007.
    std::snprintf(out, sizeof out, "%s.%03ldZ", buf, ts.tv_nsec / 1000000);
    return out;
}

std::mutex logMutex;
std::FILE* logFile = nullptr; // nullptr: standard error
std::string logPath;

std::FILE* openAppend(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0640);
    if (fd < 0) return nullptr;
    std::FILE* file = ::fdopen(fd, "a");
    // fdopen takes over the descriptor only on success, so a failure must close it here.
    if (!file) ::close(fd);
    return file;
}

void writeLine(const std::string& line)
{
    std::lock_guard lock(logMutex);
    std::FILE* out = logFile ? logFile : stderr;
    std::fputs(line.c_str(), out);
    std::fflush(out);
}

} // namespace

std::string printable(const std::string& text, std::size_t maxBytes)
{
    std::string out;
    for (std::size_t i = 0; i < text.size() && i < maxBytes; ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        // Space is escaped too, which keeps fields separable: "/a b" becomes /a\x20b. Escaping the
        // backslash keeps a literal \x20 distinct from that.
        if (c < 0x21 || c > 0x7E || c == '\\') {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02X", c);
            out += buf;
        } else {
            out += static_cast<char>(c);
        }
    }
    // The limit counts input bytes; 200 escaped ones give 800 characters before the dots.
    if (text.size() > maxBytes) out += "...";
    return out;
}

void logAccess(const std::string& method, const std::string& path, int status, double millis)
{
    char tail[64];
    std::snprintf(tail, sizeof tail, " %d %.1f ms\n", status, millis);
    writeLine(utcNow() + " " + printable(method, 16) + " " + printable(path, 200) + tail);
}

bool openLogFile(const std::string& path, std::string& error)
{
    // Opened before the old stream is touched, so a failure leaves the current log in use.
    std::FILE* file = openAppend(path);
    if (!file) {
        error = "cannot open the log file " + path;
        return false;
    }
    std::lock_guard lock(logMutex);
    if (logFile) std::fclose(logFile);
    logFile = file;
    logPath = path;
    return true;
}

void reopenLogFile()
{
    std::lock_guard lock(logMutex);
    if (logPath.empty()) return;
    // Should the new file not open, the old one is kept rather than
    // losing lines.
    if (std::FILE* file = openAppend(logPath)) {
        // A non-empty logPath implies an open logFile, since openLogFile sets both under the lock.
        std::fclose(logFile);
        logFile = file;
    }
}

void logServer(const std::string& text)
{
    writeLine(utcNow() + " orblix-server: " + text + "\n");
}

} // namespace server
