// Counts of score entries over ranges of scores, kept in the database
// beside the scores so that a rank costs a few index look-ups instead of a
// count of every entry above it.
//
// The counts form a tree over the whole part of a score (40 bits: every
// score the server accepts fits): the root counts a list's entries, and
// each of the five levels below splits its parent's range into 256. Triggers
// on the scores table keep the tree in step within the same transaction as
// every insert, change and delete, whoever writes the rows. Entries that
// share the whole part are told apart through the scores' own index.
#pragma once

#include "server/Sql.h"

#include <cstdint>
#include <string>

namespace server {

// The tables and the triggers that keep them, created when missing. SQLite's
// triggers change the counts directly (one writer at a time); PostgreSQL's
// add rows of changes to a table of their own instead, so that concurrent
// posts never wait on the same count, and foldRankCountDeltas() adds those
// into the counts now and then. A count is the two together.
std::string sqliteRankCountStatements();
std::string postgresRankCountStatements();
// Moves the rows of changes into the counts, in one transaction (one server
// at a time; false when another one holds the turn). PostgreSQL only.
bool foldRankCountDeltas(SqlSession& db);
// Rebuilds the counts of every list whose counts do not match its entries
// (a new table beside old scores, rows written with the triggers off, an
// import): run in a write transaction. Returns the number of lists rebuilt.
int refreshRankCounts(SqlSession& db);
// The entries of a list with a score above `score`.
std::int64_t countedAbove(SqlSession& db, const std::string& game, const std::string& period,
                          double score);
// The entries of a list.
std::int64_t countedEntries(SqlSession& db, const std::string& game, const std::string& period);

} // namespace server
