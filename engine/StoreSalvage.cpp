// Salvage of a damaged store. Sections:
//   files        reading and copying whole (small) files
//   readRows     through SQLite, on a mended scratch copy
//   findResults  a scan of the raw bytes for the store's own row format
//   log check    the write-ahead log's frames and their checksums
#include "engine/StoreSalvage.h"

#include <sqlite3.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <system_error>
#include <vector>

namespace eng::salvage {
namespace {

// The store holds a few hundred short rows; a file far larger than that is
// read only this far.
constexpr std::uintmax_t kMaxBytes = 64u << 20;

// ---- files ----

std::vector<unsigned char> readFile(const std::string& path)
{
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    if (ec) return {};
    std::vector<unsigned char> bytes(static_cast<size_t>(std::min(size, kMaxBytes)));
    std::ifstream in(path, std::ios::binary);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    bytes.resize(static_cast<size_t>(std::max<std::streamsize>(0, in.gcount())));
    return bytes;
}

void removeScratch(const std::string& scratch)
{
    std::error_code ec;
    for (const char* suffix : {"", "-wal", "-shm", "-journal"})
        std::filesystem::remove(scratch + suffix, ec);
}

// SQLite refuses a file whose name string or version bytes are wrong even
// when every page is fine: the copy gets them right.
void mendHeader(const std::string& path, bool withLog)
{
    std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
    char header[100];
    if (!f.read(header, sizeof header)) return;
    static const char kMagic[] = "SQLite format 3"; // with its closing zero: 16 bytes
    std::memcpy(header, kMagic, sizeof kMagic);
    const char version = withLog ? 2 : 1;
    for (int at : {18, 19})
        if (header[at] != 1 && header[at] != 2) header[at] = version;
    f.seekp(0);
    f.write(header, sizeof header);
}

// ---- readRows ----

std::string quoted(const std::string& name)
{
    std::string out = "\"";
    for (char c : name)
        out += c == '"' ? std::string("\"\"") : std::string(1, c);
    return out + "\"";
}

std::optional<std::string> columnText(sqlite3_stmt* st, int i)
{
    const unsigned char* text = sqlite3_column_text(st, i);
    if (!text) return std::nullopt;
    return std::string(reinterpret_cast<const char*>(text),
                       static_cast<size_t>(sqlite3_column_bytes(st, i)));
}

void addRow(Rows& rows, sqlite3_stmt* st, int first)
{
    auto key = columnText(st, first), type = columnText(st, first + 1),
         value = columnText(st, first + 2);
    // The values table is read first: its row wins over a renamed table's.
    if (key && type && value) rows.emplace(*key, std::make_pair(*type, *value));
}

// Reads a table in rowid order; at a damaged page it tries again further
// on, with ever longer jumps, a bounded number of times.
void readTable(sqlite3* db, const std::string& table, Rows& rows)
{
    const std::string byRowid =
        "SELECT rowid, key, type, value FROM " + quoted(table) + " WHERE rowid > ?1 ORDER BY rowid";
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, byRowid.c_str(), -1, &st, nullptr) != SQLITE_OK) {
        // A table without rowids: one pass, as far as it goes.
        sqlite3_finalize(st);
        const std::string plain = "SELECT key, type, value FROM " + quoted(table);
        if (sqlite3_prepare_v2(db, plain.c_str(), -1, &st, nullptr) == SQLITE_OK)
            while (sqlite3_step(st) == SQLITE_ROW)
                addRow(rows, st, 0);
        sqlite3_finalize(st);
        return;
    }
    constexpr int kRetries = 48;
    sqlite3_int64 after = INT64_MIN;
    sqlite3_int64 jump = 1;
    for (int retry = 0; retry < kRetries; ++retry) {
        sqlite3_reset(st);
        sqlite3_bind_int64(st, 1, after);
        int code;
        bool progressed = false;
        while ((code = sqlite3_step(st)) == SQLITE_ROW) {
            after = sqlite3_column_int64(st, 0);
            addRow(rows, st, 1);
            progressed = true;
        }
        if (code == SQLITE_DONE) break;
        if (progressed) jump = 1;
        if (after > INT64_MAX - jump) break;
        after = after == INT64_MIN ? 0 : after + jump;
        jump = jump < (INT64_MAX >> 2) ? jump * 2 : jump;
    }
    sqlite3_finalize(st);
}

// ---- findResults ----

bool parseResult(const std::string& text, double& value)
{
    if (text.empty() || text.size() > 32) return false;
    char* end = nullptr;
    value = std::strtod(text.c_str(), &end);
    return end && *end == '\0' && std::isfinite(value) && value >= 0;
}

bool knownType(const std::string& type)
{
    return type == "int" || type == "float" || type == "double" || type == "text";
}

// ---- log check ----

uint32_t be32(const unsigned char* p)
{
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

uint32_t le32(const unsigned char* p)
{
    return (uint32_t(p[3]) << 24) | (uint32_t(p[2]) << 16) | (uint32_t(p[1]) << 8) | uint32_t(p[0]);
}

struct Sum {
    uint32_t a = 0, b = 0;
    bool operator==(const Sum&) const = default;
};

// The log's running checksum over `n` bytes (a multiple of 8), in the
// byte order its header names.
Sum checksum(const unsigned char* data, size_t n, Sum seed, bool bigEndian)
{
    for (size_t i = 0; i + 8 <= n; i += 8) {
        const uint32_t x0 = bigEndian ? be32(data + i) : le32(data + i);
        const uint32_t x1 = bigEndian ? be32(data + i + 4) : le32(data + i + 4);
        seed.a += x0 + seed.b;
        seed.b += x1 + seed.a;
    }
    return seed;
}

} // namespace

Rows readRows(const std::string& path, const std::string& scratch)
{
    Rows rows;
    removeScratch(scratch);
    std::error_code ec;
    std::filesystem::copy_file(path, scratch, ec);
    if (ec) return rows;
    const bool withLog = std::filesystem::exists(path + "-wal", ec);
    if (withLog) std::filesystem::copy_file(path + "-wal", scratch + "-wal", ec);
    mendHeader(scratch, withLog);

    sqlite3* db = nullptr;
    if (sqlite3_open_v2(scratch.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
        std::vector<std::string> tables;
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db,
                               "SELECT name FROM sqlite_master WHERE type = 'table' "
                               "ORDER BY name <> 'kv', name",
                               -1, &st, nullptr) == SQLITE_OK)
            while (sqlite3_step(st) == SQLITE_ROW)
                if (auto name = columnText(st, 0)) tables.push_back(*name);
        sqlite3_finalize(st);
        for (const std::string& table : tables)
            readTable(db, table, rows);
    }
    sqlite3_close(db);
    removeScratch(scratch);
    return rows;
}

bool isResultKey(const std::string& key)
{
    if (key.rfind("level", 0) != 0 || key.size() > 5 + 6) return false;
    for (size_t i = 5; i < key.size(); ++i)
        if (key[i] < '0' || key[i] > '9') return false;
    return true;
}

Rows findResults(const std::string& path)
{
    // A row of three short texts is a record of a 4-byte header (its own
    // size, then a text type 13 + 2 x length for each) and the texts.
    const std::vector<unsigned char> bytes = readFile(path);
    Rows found;
    std::map<std::string, double> best;
    for (size_t p = 0; p + 4 < bytes.size(); ++p) {
        if (bytes[p] != 4) continue;
        size_t length[3];
        bool texts = true;
        for (int i = 0; i < 3; ++i) {
            const unsigned char t = bytes[p + 1 + static_cast<size_t>(i)];
            texts = texts && t >= 13 && t < 128 && (t & 1);
            length[i] = (t - 13u) / 2;
        }
        if (!texts || length[0] < 5 || length[0] > 11) continue;
        const size_t body = p + 4;
        if (body + length[0] + length[1] + length[2] > bytes.size()) continue;
        const auto text = [&](size_t from, size_t n) {
            return std::string(reinterpret_cast<const char*>(bytes.data() + from), n);
        };
        const std::string key = text(body, length[0]);
        const std::string type = text(body + length[0], length[1]);
        const std::string value = text(body + length[0] + length[1], length[2]);
        double v = 0;
        if (!isResultKey(key) || !knownType(type) || !parseResult(value, v)) continue;
        auto it = best.find(key);
        if (it != best.end() && it->second >= v) continue;
        best[key] = v;
        found[key] = {type, value};
    }
    return found;
}

size_t mergeResults(Rows& into, const Rows& found)
{
    size_t put = 0;
    for (const auto& [key, row] : found) {
        double v = 0, had = 0;
        if (!isResultKey(key) || !parseResult(row.second, v)) continue;
        auto it = into.find(key);
        if (it != into.end() && parseResult(it->second.second, had) && had >= v) continue;
        into[key] = row;
        ++put;
    }
    return put;
}

bool logDropsCommits(const std::string& walPath)
{
    const std::vector<unsigned char> log = readFile(walPath);
    constexpr size_t kHeader = 32, kFrameHeader = 24;
    if (log.size() < kHeader) return false;
    const uint32_t magic = be32(log.data());
    // Anything else is no log SQLite would read at all.
    if (magic != 0x377f0682 && magic != 0x377f0683) return false;
    const bool bigEndian = magic & 1;
    const uint32_t pageSize = be32(log.data() + 8);
    if (pageSize < 512 || pageSize > 65536 || (pageSize & (pageSize - 1)) != 0) return false;
    const uint32_t salt1 = be32(log.data() + 16), salt2 = be32(log.data() + 20);
    const Sum stored{be32(log.data() + 24), be32(log.data() + 28)};
    // A bad header makes SQLite ignore every frame: all of them come after the damage.
    bool intact = checksum(log.data(), 24, Sum{}, bigEndian) == stored;
    Sum chain = stored;
    const size_t frameSize = kFrameHeader + pageSize;
    for (size_t at = kHeader; at + frameSize <= log.size(); at += frameSize) {
        const unsigned char* frame = log.data() + at;
        const Sum frameSum{be32(frame + 16), be32(frame + 20)};
        Sum sum = checksum(frame, 8, chain, bigEndian);
        sum = checksum(frame + kFrameHeader, pageSize, sum, bigEndian);
        const bool sound = be32(frame) != 0 && be32(frame + 8) == salt1 &&
                           be32(frame + 12) == salt2 && sum == frameSum;
        if (intact && !sound) intact = false;
        // Past the damage a frame is checked against the one before it as
        // written: a commit that checks out was written whole, and lost.
        else if (!intact && sound && be32(frame + 4) != 0)
            return true;
        chain = intact ? sum : frameSum;
    }
    return false;
}

} // namespace eng::salvage
