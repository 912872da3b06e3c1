// One line per request on standard error (or in a log file): time (UTC), method, path, HTTP
// status and milliseconds taken. Nothing else of a request is written: no
// body, no header, no query, so no password or credential can reach it.
#pragma once

#include <string>

namespace server {

void logAccess(const std::string& method, const std::string& path, int status, double millis);
// Sends the log to `path` (appended, created 0640) from now on; false
// (with `error`) when it cannot be opened.
bool openLogFile(const std::string& path, std::string& error);
// Opens the log file again by its name, so that a rotated file is let go.
void reopenLogFile();
// A line about the server itself ("listening", "stopped", a failure).
void logServer(const std::string& text);
// `text` with every byte outside printable ASCII written as \xNN, so a
// request cannot forge or break log lines.
std::string printable(const std::string& text, std::size_t maxBytes);

} // namespace server
