// What can still be read from a damaged store file, and whether a damaged
// write-ahead log beside a good file would take back committed saves.
//
// The store's rows are (key, type, value) texts. Two ways in:
//   readRows     the rows SQLite can still read, from a scratch copy whose
//                header is mended where it is only the header that is wrong
//   findResults  the results that only ever grow ("level" and "level<N>":
//                the unlocked level and each level's best ratio), found in
//                the raw bytes of the file and its log, whatever page or
//                frame holds them: an older copy of a result is never
//                higher than the latest, so the highest found is the latest
#pragma once

#include <map>
#include <string>
#include <utility>

namespace eng::salvage {

using Rows = std::map<std::string, std::pair<std::string, std::string>>; // key -> (type, text)

// The rows SQLite can read from the store at `path` (with `path`-wal when
// there is one), from every table with key, type and value columns: the
// values table first, then any renamed one. Damaged pages are stepped
// over. Works on copies at `scratch` (removed again), so the files at
// `path` stay as they were found.
Rows readRows(const std::string& path, const std::string& scratch);

// "level" and "level<N>" rows found in the raw bytes of the file at `path`,
// the highest of each.
Rows findResults(const std::string& path);

// True for the keys findResults looks for.
bool isResultKey(const std::string& key);

// Puts into `into` every result of `found` that is missing there or
// higher than the one there; how many it put.
size_t mergeResults(Rows& into, const Rows& found);

// True when the write-ahead log at `walPath` holds a committed
// transaction after a damaged frame: SQLite reads a log only up to its
// first bad frame, so those commits would silently be lost. A log torn by
// a process killed mid-write holds no such commit.
bool logDropsCommits(const std::string& walPath);

} // namespace eng::salvage
