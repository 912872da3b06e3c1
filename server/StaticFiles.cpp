/*
 * Answers page requests from bodies kept in memory or from files below one folder. A request path
 * is looked up among the generated replies first; otherwise it is decoded, checked part by part
 * and resolved on disk, and the file is read anew for each request. Only the gzip form is cached,
 * under a mutex, and made again when the file's time or size changes. A path that fails a check
 * gets the same 404 as a missing file.
 */
#include "server/StaticFiles.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>
#include <zlib.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

namespace server {
namespace {

namespace fs = std::filesystem;

constexpr size_t kMaxFileBytes = 256u * 1024 * 1024; // nothing of a page comes near it

// The cast matters: tolower is undefined for a negative char, which bytes above 127 are where char
// is signed.
std::string lower(std::string s)
{
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// An empty file counts as read and gives an empty body; false means it could not be opened or the
// stream broke.
bool readWhole(const std::string& path, std::string& out)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream text;
    text << in.rdbuf();
    out = text.str();
    return !in.bad();
}

// gzip of `data` at the default level; "" on failure.
std::string gzip(const std::string& data)
{
    z_stream z{};
    // 15 is the largest window, and adding 16 makes zlib write a gzip header and trailer instead
    // of its own.
    if (deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return {};
    // With room for the worst case, one deflate call with Z_FINISH can take the whole input.
    std::string out(deflateBound(&z, data.size()) + 32, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    z.avail_in = static_cast<uInt>(data.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    const int result = deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return result == Z_STREAM_END ? out : std::string();
}

// The path with its %XX escapes decoded; false for a malformed escape and
// for an escaped slash, backslash or NUL, which no file of a page needs.
bool decodePath(const std::string& raw, std::string& out)
{
    out.clear();
    // One pass only, so a decoded "%" never starts another escape: "%2541" becomes "%41", not "A".
    for (size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] != '%') {
            out += raw[i];
            continue;
        }
        if (i + 2 >= raw.size() || !std::isxdigit(static_cast<unsigned char>(raw[i + 1])) ||
            !std::isxdigit(static_cast<unsigned char>(raw[i + 2])))
            return false;
        const char c = static_cast<char>(std::stoi(raw.substr(i + 1, 2), nullptr, 16));
        if (c == '/' || c == '\\' || c == '\0') return false;
        out += c;
        i += 2;
    }
    return true;
}

StaticReply notFound()
{
    return StaticReply{404, "text/plain; charset=utf-8", "Not found\n", ""};
}

} // namespace

// The folder is made canonical because fileFor compares it with canonical file paths; one that
// cannot be resolved stays as given. Trailing slashes go, since fileFor adds its own.
StaticFiles::StaticFiles(std::string folder)
{
    std::error_code ec;
    const fs::path real = fs::canonical(folder, ec);
    folder_ = ec ? folder : real.string();
    while (folder_.size() > 1 && folder_.back() == '/')
        folder_.pop_back();
}

// A later call for the same path replaces the earlier reply. get reads this map without the mutex,
// so add entries before other threads start calling it.
void StaticFiles::addGenerated(const std::string& path, const std::string& contentType,
                               std::string body)
{
    generated_[path] = StaticReply{200, contentType, std::move(body), ""};
}

std::string StaticFiles::contentTypeFor(const std::string& path)
{
    static const std::map<std::string, std::string> types = {
        {".html", "text/html; charset=utf-8"},
        {".js", "text/javascript; charset=utf-8"},
        {".mjs", "text/javascript; charset=utf-8"},
        {".css", "text/css; charset=utf-8"},
        {".json", "application/json"},
        {".wasm", "application/wasm"},
        {".data", "application/octet-stream"},
        {".png", "image/png"},
        {".jpg", "image/jpeg"},
        {".jpeg", "image/jpeg"},
        {".svg", "image/svg+xml"},
        {".ico", "image/x-icon"},
        {".mp3", "audio/mpeg"},
        {".txt", "text/plain; charset=utf-8"},
    };
    // Only the last extension counts, in any case: "/A.PNG" gives image/png, and "x.tar.gz" falls
    // back to application/octet-stream.
    const std::string ext = lower(fs::path(path).extension().string());
    auto it = types.find(ext);
    return it != types.end() ? it->second : "application/octet-stream";
}

// The first entry named gzip or * decides, and a weight of zero refuses: "br, gzip;q=0.5" gives
// true, "gzip;q=0" false.
bool StaticFiles::acceptsGzip(const std::string& acceptEncoding)
{
    std::stringstream list(lower(acceptEncoding));
    std::string item;
    while (std::getline(list, item, ',')) {
        const size_t semicolon = item.find(';');
        std::string name = item.substr(0, semicolon);
        name.erase(0, name.find_first_not_of(" \t"));
        name.erase(name.find_last_not_of(" \t") + 1);
        if (name != "gzip" && name != "*") continue;
        if (semicolon == std::string::npos) return true;
        const size_t q = item.find("q=", semicolon);
        if (q == std::string::npos) return true;
        return std::strtod(item.c_str() + q + 2, nullptr) > 0;
    }
    return false;
}

// Gives the canonical path of a regular file inside the folder, or an empty string for anything
// else.
std::string StaticFiles::fileFor(const std::string& sent) const
{
    std::string path;
    if (!decodePath(sent, path) || path.empty() || path[0] != '/') return {};
    const std::string wanted = path == "/" ? "/index.html" : path;
    std::string relative;
    size_t start = 1;
    while (start <= wanted.size()) {
        size_t end = wanted.find('/', start);
        if (end == std::string::npos) end = wanted.size();
        const std::string part = wanted.substr(start, end - start);
        // Refusing a leading dot stops ".." as well as hidden files. An empty part stops "//" and
        // a closing slash: "/a/" yields "a", then "".
        if (part.empty() || part[0] == '.' || part.find('\\') != std::string::npos ||
            part.find('\0') != std::string::npos)
            return {};
        relative += "/" + part;
        start = end + 1;
    }
    std::error_code ec;
    // Resolves symbolic links, so the prefix test below sees where the file really lies; a missing
    // file sets ec. The slash in that test keeps a sibling such as "/srv/page2" from passing for
    // "/srv/page".
    const fs::path real = fs::canonical(folder_ + relative, ec);
    if (ec) return {};
    const std::string found = real.string();
    // A symbolic link out of the folder leads nowhere.
    if (found.compare(0, folder_.size() + 1, folder_ + "/") != 0) return {};
    if (!fs::is_regular_file(real, ec)) return {};
    return found;
}

StaticReply StaticFiles::get(const std::string& path, const std::string& acceptEncoding) const
{
    // Matched against the path as sent, before any decoding, and returned without compression.
    if (auto it = generated_.find(path); it != generated_.end()) return it->second;
    const std::string file = fileFor(path);
    if (file.empty()) return notFound();
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0 || static_cast<size_t>(st.st_size) > kMaxFileBytes)
        return notFound();
    StaticReply reply{200, contentTypeFor(file), "", ""};
    if (!readWhole(file, reply.body)) return notFound();
    // Bodies under 256 bytes go out plain.
    if (!acceptsGzip(acceptEncoding) || reply.body.size() < 256) return reply;

    // Changes when the file is written again, even within one second where the file system keeps
    // nanoseconds.
    const long long stamp =
        static_cast<long long>(st.st_mtim.tv_sec) * 1000000007LL + st.st_mtim.tv_nsec + st.st_size;
    // Held while compressing too, so requests that arrive together for a changed file compress it
    // once and the rest wait for the result.
    std::lock_guard<std::mutex> lock(mutex_);
    Compressed& c = compressed_[file];
    if (c.stamp != stamp) {
        c.stamp = stamp;
        c.body = gzip(reply.body);
        // An empty body under a current stamp means "send it plain", so a file that does not
        // shrink, or whose compression failed, is not tried again until it changes.
        if (c.body.size() >= reply.body.size()) c.body.clear();
    }
    if (!c.body.empty()) {
        reply.body = c.body;
        reply.contentEncoding = "gzip";
    }
    return reply;
}

// Builds an object such as {"credential":"abc"}. The writer escapes quotes and control characters,
// so no value can break out of the JSON string.
std::string pageHostSettings(const std::string& credential)
{
    rapidjson::StringBuffer text;
    rapidjson::Writer<rapidjson::StringBuffer> w(text);
    w.StartObject();
    w.Key("credential");
    w.String(credential.c_str(), static_cast<rapidjson::SizeType>(credential.size()));
    w.EndObject();
    return text.GetString();
}

} // namespace server
