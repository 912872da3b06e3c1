// The files of a web page served from a folder (orblix-server --web DIR):
// what a GET or HEAD of a path answers, for the HTTP front's handler of
// files (server/HttpFront.h).
//
// Paths come as sent: %XX escapes are decoded, except that an escaped
// slash, backslash or NUL is refused outright. Paths are confined to the
// folder: a path is taken apart at its slashes
// and refused (404) when a part is empty, is "." or "..", starts with a
// dot (no hidden files, no build folders), or holds a backslash or a NUL;
// what remains must be a regular file whose real location (symbolic links
// followed) lies inside the folder's. "/" is "/index.html". A body is
// compressed with gzip when the browser accepts it and that makes it
// smaller (once per version of a file, kept in memory). Types come from
// the file's extension: application/wasm for .wasm, so that a browser
// compiles it while it arrives.
#pragma once

#include "server/HttpFront.h"

#include <map>
#include <mutex>
#include <string>

namespace server {

class StaticFiles {
public:
    explicit StaticFiles(std::string folder);

    // The answer to a GET of `path` (the URL's path as sent, no query) from
    // a client sending `acceptEncoding`; a 404 for anything not served.
    StaticReply get(const std::string& path, const std::string& acceptEncoding) const;
    // A file that exists only in memory (settings made for the page).
    void addGenerated(const std::string& path, const std::string& contentType, std::string body);

    static std::string contentTypeFor(const std::string& path);
    // True when a header value lists gzip with a quality above 0.
    static bool acceptsGzip(const std::string& acceptEncoding);
    // The file under the folder for a path as sent, or "" when the path is refused.
    std::string fileFor(const std::string& path) const;

private:
    struct Compressed {
        long long stamp = -1; // the file's modification time and size, folded
        std::string body;     // "" when gzip did not make it smaller
    };
    std::string folder_; // its real location, without a trailing slash
    std::map<std::string, StaticReply> generated_;
    mutable std::mutex mutex_;
    mutable std::map<std::string, Compressed> compressed_;
};

// The settings the page's host reads (host-settings.json): the credential
// its requests to this server carry.
std::string pageHostSettings(const std::string& credential);

} // namespace server
