/*
 * Counts how many entries of a list (a game and period) lie above a score without reading them
 * all. The whole part of each score is a key, and a tree of counts over the key range holds, for
 * each node, the number of entries below it. Database triggers keep the counts in step with the
 * scores: SQLite's change score_counts directly, while PostgreSQL's append changes to
 * score_count_deltas, which a fold later adds in. Readers therefore sum both tables. A refresh
 * compares the counts with the scores and rebuilds the lists that disagree.
 */
#include "server/RankCounts.h"

#include <limits>
#include <map>
#include <tuple>

namespace server {

namespace {

// Keys have 5 * 8 = 40 bits, so the largest is 1099511627775. The stored node numbers depend on
// these constants, so changing them changes what rows already in the database mean.
constexpr int kLevels = 5;       // levels below the root
constexpr int kBitsPerLevel = 8; // each node splits its range into 256
constexpr int kKeyBits = kLevels * kBitsPerLevel;
constexpr std::int64_t kMaxKey = (std::int64_t{1} << kKeyBits) - 1;

int shiftOf(int depth)
{
    // The node at a depth is the key without its lowest bits: the shift is 40 at the root, where
    // every key gives node 0, 32 at depth 1 and 0 at the leaves.
    return kKeyBits - depth * kBitsPerLevel;
}

// The whole part of a row's score, clamped to the tree's range (a score
// outside it, written by hand, still counts, in the first or last leaf).
// Written for both databases: SQLite's cast truncates, PostgreSQL's rounds,
// and the correction makes either the floor.
std::string keyOf(const std::string& row)
{
    // For 7.6 a rounding cast gives 8, which is above the score, so 1 comes off; a truncating cast
    // gives 7 and is left alone. The outer parentheses let callers append ">>" or "&".
    const std::string score = row + "score";
    const std::string cast = "CAST(" + score + " AS BIGINT)";
    const std::string max = std::to_string(kMaxKey);
    return "(CASE WHEN " + score + " < 1 THEN 0 WHEN " + score + " >= " + max + " THEN " + max +
           " ELSE " + cast + " - CASE WHEN " + cast + " > " + score + " THEN 1 ELSE 0 END END)";
}

std::int64_t keyOf(double score)
{
    // Must agree with the SQL form above, or a look-up would follow another path than the triggers
    // did. The bounds come before the cast because converting a double outside the integer's range
    // is undefined; the negated test also sends NaN to 0.
    if (!(score >= 1)) return 0;
    if (score >= static_cast<double>(kMaxKey)) return kMaxKey;
    return static_cast<std::int64_t>(score);
}

std::string addPath(const std::string& row)
{
    // One row per depth. A score of 300.5 has key 300 and adds 1 to leaf 300, to node 1 at depth 4
    // (300 >> 8) and to node 0 at depths 0 to 3.
    std::string sql = "INSERT INTO score_counts (game, period, depth, node, n) VALUES ";
    for (int depth = 0; depth <= kLevels; ++depth)
        sql += std::string(depth ? ", " : "") + "(" + row + "game, " + row + "period, " +
               std::to_string(depth) + ", " + keyOf(row) + " >> " + std::to_string(shiftOf(depth)) +
               ", 1)";
    return sql + " ON CONFLICT (game, period, depth, node) DO UPDATE SET n = n + 1;\n";
}

std::string removePath(const std::string& row)
{
    // Nodes that reach 0 keep their rows; they add nothing to a sum, and refreshRankCounts clears
    // them once the whole list is gone.
    std::string sql;
    for (int depth = 0; depth <= kLevels; ++depth)
        sql += "UPDATE score_counts SET n = n - 1 WHERE game = " + row +
               "game AND period = " + row + "period AND depth = " + std::to_string(depth) +
               " AND node = " + keyOf(row) + " >> " + std::to_string(shiftOf(depth)) + ";\n";
    return sql;
}

// An entry that changed its score or list: only the levels where the old
// and the new path part change (the upper levels are mostly shared).
std::string movePath()
{
    std::string sql;
    for (int depth = 0; depth <= kLevels; ++depth) {
        const std::string d = std::to_string(depth);
        const std::string shift = std::to_string(shiftOf(depth));
        // The same test guards both statements of a level, so each -1 has its +1. Going from 300
        // to 310 within a list changes only the leaves, since both keys have node 1 at depth 4.
        const std::string parted = "(OLD.game IS NOT NEW.game OR OLD.period IS NOT NEW.period OR " +
                                   keyOf("OLD.") + " >> " + shift + " <> " + keyOf("NEW.") +
                                   " >> " + shift + ")";
        sql += "UPDATE score_counts SET n = n - 1 WHERE game = OLD.game AND period = OLD.period "
               "AND depth = " +
               d + " AND node = " + keyOf("OLD.") + " >> " + shift + " AND " + parted + ";\n";
        sql += "INSERT INTO score_counts (game, period, depth, node, n) SELECT NEW.game, "
               "NEW.period, " +
               d + ", " + keyOf("NEW.") + " >> " + shift + ", 1 WHERE " + parted +
               " ON CONFLICT (game, period, depth, node) DO UPDATE SET n = n + 1;\n";
    }
    return sql;
}

// Counts one list afresh from its scores. The pending changes go as well, because the scores
// already include them and a later fold would count them twice. It opens no transaction, so only
// one held by the caller hides the half-built counts from other readers.
void rebuild(SqlSession& db, const std::string& game, const std::string& period)
{
    db.run("DELETE FROM score_counts WHERE game = ? AND period = ?", {game, period});
    db.run("DELETE FROM score_count_deltas WHERE game = ? AND period = ?", {game, period});
    for (int depth = 0; depth <= kLevels; ++depth) {
        // The statement text differs by depth only in constants.
        const std::string sql =
            "INSERT INTO score_counts (game, period, depth, node, n) SELECT game, period, " +
            std::to_string(depth) + ", " + keyOf("") + " >> " + std::to_string(shiftOf(depth)) +
            ", COUNT(*) FROM scores WHERE game = ? AND period = ? GROUP BY game, period, 4";
        db.run(sql, {game, period});
    }
}

} // namespace

std::string sqliteRankCountStatements()
{
    // The primary key's order puts the siblings of a node side by side, which countedAbove reads
    // as one range. IF NOT EXISTS leaves an existing trigger as it is, so a changed trigger text
    // does not reach a database that already has it.
    return "CREATE TABLE IF NOT EXISTS score_counts (\n"
           "  game TEXT NOT NULL,\n"
           "  period TEXT NOT NULL,\n"
           "  depth INTEGER NOT NULL,\n"
           "  node INTEGER NOT NULL,\n"
           "  n INTEGER NOT NULL,\n"
           "  PRIMARY KEY (game, period, depth, node)\n"
           ") WITHOUT ROWID;\n"
           // One writer at a time: SQLite's triggers change the counts
           // themselves and this table stays empty.
           "CREATE TABLE IF NOT EXISTS score_count_deltas (\n"
           "  game TEXT NOT NULL, period TEXT NOT NULL, depth INTEGER NOT NULL,\n"
           "  node INTEGER NOT NULL, n INTEGER NOT NULL);\n"
           "CREATE TRIGGER IF NOT EXISTS score_counts_insert AFTER INSERT ON scores BEGIN\n" +
           addPath("NEW.") +
           "END;\n"
           "CREATE TRIGGER IF NOT EXISTS score_counts_delete AFTER DELETE ON scores BEGIN\n" +
           removePath("OLD.") +
           "END;\n"
           "CREATE TRIGGER IF NOT EXISTS score_counts_update AFTER UPDATE OF game, period, score "
           "ON scores WHEN OLD.game IS NOT NEW.game OR OLD.period IS NOT NEW.period OR " +
           keyOf("OLD.") + " <> " + keyOf("NEW.") + " BEGIN\n" + movePath() + "END;\n";
}

std::string postgresRankCountStatements()
{
    const std::string levels = std::to_string(kLevels);
    const std::string bits = std::to_string(kBitsPerLevel);
    const std::string keyBits = std::to_string(kKeyBits);
    // "X" stands for the row and is replaced by OLD or NEW below. The result must match keyOf for
    // the same score.
    const std::string key = [](const char* row) {
        return std::string("LEAST(GREATEST(floor(") + row + ".score), 0), " +
               std::to_string(kMaxKey) + ")::BIGINT";
    }("X");
    auto keyOfRow = [&](const char* row) {
        std::string k = key;
        k.replace(k.find("X."), 2, std::string(row) + ".");
        return k;
    };
    // Each post inserts its own rows of changes, so posts to one list do not wait for each other
    // on the root's row, which all its entries share. An update within a list writes a -1 and a +1
    // for each depth where the nodes differ: 300 to 310 gives two rows, both at depth 5. An update
    // that changes the game or period falls through to the last two blocks and writes the full old
    // and new paths.
    return "CREATE TABLE IF NOT EXISTS score_counts (\n"
           "  game TEXT NOT NULL, period TEXT NOT NULL, depth INTEGER NOT NULL,\n"
           "  node BIGINT NOT NULL, n BIGINT NOT NULL,\n"
           "  PRIMARY KEY (game, period, depth, node));\n"
           "CREATE TABLE IF NOT EXISTS score_count_deltas (\n"
           "  game TEXT NOT NULL, period TEXT NOT NULL, depth INTEGER NOT NULL,\n"
           "  node BIGINT NOT NULL, n BIGINT NOT NULL)\n"
           "  WITH (autovacuum_vacuum_scale_factor = 0, autovacuum_vacuum_threshold = 10000,\n"
           "        autovacuum_vacuum_cost_delay = 0);\n"
           "CREATE INDEX IF NOT EXISTS score_count_deltas_by_node ON score_count_deltas\n"
           "  (game, period, depth, node);\n"
           "CREATE OR REPLACE FUNCTION score_counts_follow() RETURNS trigger LANGUAGE plpgsql AS "
           "$$\n"
           "DECLARE old_key BIGINT; new_key BIGINT;\n"
           "BEGIN\n"
           "  IF TG_OP <> 'INSERT' THEN old_key := " +
           keyOfRow("OLD") +
           "; END IF;\n"
           "  IF TG_OP <> 'DELETE' THEN new_key := " +
           keyOfRow("NEW") +
           "; END IF;\n"
           "  IF TG_OP = 'UPDATE' AND OLD.game = NEW.game AND OLD.period = NEW.period THEN\n"
           "    IF old_key = new_key THEN RETURN NULL; END IF;\n"
           // Only the levels where the two paths part.
           "    INSERT INTO score_count_deltas SELECT NEW.game, NEW.period, d, k >> (" +
           keyBits + " - " + bits +
           " * d), c\n"
           "      FROM generate_series(0, " +
           levels +
           ") d, (VALUES (old_key, -1), (new_key, 1)) v(k, c)\n"
           "      WHERE old_key >> (" +
           keyBits + " - " + bits + " * d) <> new_key >> (" + keyBits + " - " + bits +
           " * d);\n"
           "    RETURN NULL;\n"
           "  END IF;\n"
           "  IF TG_OP <> 'INSERT' THEN\n"
           "    INSERT INTO score_count_deltas SELECT OLD.game, OLD.period, d, old_key >> (" +
           keyBits + " - " + bits + " * d), -1 FROM generate_series(0, " + levels +
           ") d;\n"
           "  END IF;\n"
           "  IF TG_OP <> 'DELETE' THEN\n"
           "    INSERT INTO score_count_deltas SELECT NEW.game, NEW.period, d, new_key >> (" +
           keyBits + " - " + bits + " * d), 1 FROM generate_series(0, " + levels +
           ") d;\n"
           "  END IF;\n"
           "  RETURN NULL;\n"
           "END $$;\n"
           "CREATE OR REPLACE TRIGGER score_counts_follow AFTER INSERT OR DELETE OR UPDATE OF\n"
           "  game, period, score ON scores FOR EACH ROW EXECUTE FUNCTION score_counts_follow();\n";
}

bool foldRankCountDeltas(SqlSession& db)
{
    db.begin(true);
    try {
        // One server folds at a time; the others go on.
        if (db.run("SELECT pg_try_advisory_xact_lock(4207302)").at(0).text(0) != "t") {
            db.rollback();
            return false;
        }
        // Deleting and adding in one statement means a reader sees a change either in the deltas
        // or in the counts, never in both. Changes committed after the statement began stay for
        // the next fold. The grouping is required: ON CONFLICT DO UPDATE may not touch the same
        // row twice in one statement.
        db.run("WITH moved AS (DELETE FROM score_count_deltas RETURNING game, period, depth, "
               "node, n), sums AS (SELECT game, period, depth, node, SUM(n) AS n FROM moved GROUP "
               "BY game, period, depth, node) INSERT INTO score_counts (game, period, depth, "
               "node, n) SELECT game, period, depth, node, n FROM sums ON CONFLICT (game, period, "
               "depth, node) DO UPDATE SET n = score_counts.n + excluded.n");
        db.commit();
        return true;
    } catch (...) {
        db.rollback();
        throw;
    }
}

int refreshRankCounts(SqlSession& db)
{
    // Per list: the number of entries and two sums over the leaves' keys
    // (split so that neither can overflow). A mismatch means rows were
    // written past the triggers.
    using Sums = std::tuple<std::int64_t, std::int64_t, std::int64_t>;
    // A key is split at bit 20: 3145733 is 3 * 1048576 + 5 and adds 3 to one sum and 5 to the
    // other.
    std::map<std::pair<std::string, std::string>, Sums> entries, counted;
    for (const SqlRow& row :
         db.run("SELECT game, period, COUNT(*), SUM(" + keyOf("") + " >> 20), SUM(" + keyOf("") +
                " & 1048575) FROM scores GROUP BY game, period"))
        entries[{row.text(0), row.text(1)}] = {row.integer(2), row.integer(3), row.integer(4)};
    // Changes not yet folded are included, or a list with pending posts would look wrong and be
    // rebuilt. Only the root and leaf rows enter the comparison.
    for (const SqlRow& row :
         db.run("SELECT game, period, SUM(CASE WHEN depth = 0 THEN n ELSE 0 END), "
                "SUM(CASE WHEN depth = " +
                std::to_string(kLevels) +
                " THEN n * (node >> 20) ELSE 0 END), SUM(CASE WHEN depth = " +
                std::to_string(kLevels) +
                " THEN n * (node & 1048575) ELSE 0 END) FROM (SELECT game, period, depth, node, n "
                "FROM score_counts UNION ALL SELECT game, period, depth, node, n FROM "
                "score_count_deltas) counts GROUP BY game, period"))
        counted[{row.text(0), row.text(1)}] = {row.integer(2), row.integer(3), row.integer(4)};
    int rebuilt = 0;
    for (const auto& [list, sums] : entries) {
        const auto it = counted.find(list);
        if (it != counted.end() && it->second == sums) continue;
        rebuild(db, list.first, list.second);
        ++rebuilt;
    }
    // Counts of lists whose entries are all gone.
    for (const auto& [list, sums] : counted) {
        if (entries.contains(list)) continue;
        // A root of 0 is the normal remainder of an emptied list, so its rows are removed without
        // counting as a repair.
        if (std::get<0>(sums) != 0) ++rebuilt;
        db.run("DELETE FROM score_counts WHERE game = ? AND period = ?", {list.first, list.second});
        db.run("DELETE FROM score_count_deltas WHERE game = ? AND period = ?",
               {list.first, list.second});
    }
    return rebuilt;
}

std::int64_t countedAbove(SqlSession& db, const std::string& game, const std::string& period,
                          double score)
{
    // The entries whose whole part is above the score's: at each level,
    // the later siblings of the node on the score's path. Then those that
    // share the score's whole part, from the scores' index.
    const std::int64_t key = keyOf(score);
    // For 300.5 the key is 300: at depth 5 nodes 301 to 511 count (300 | 255 is 511), at depth 4
    // nodes 2 to 255, and at depths 1 to 3 nodes 1 to 255. The scores table adds those above 300.5
    // and below 301. Equal scores are not counted.
    auto node = [&](int depth) { return key >> shiftOf(depth); };
    auto lastSibling = [&](int depth) { return node(depth) | ((1 << kBitsPerLevel) - 1); };
    // The last leaf also holds every score beyond the range, so its bucket has no upper end.
    const double bucketEnd =
        key == kMaxKey ? std::numeric_limits<double>::infinity() : static_cast<double>(key + 1);
    // The text is built once and stays constant, so a session can reuse its prepared statement.
    // For each depth it asks score_counts, then the deltas, each with game, period, node and last
    // sibling; the 44 values bound below must keep that order. COALESCE is needed because a SUM
    // over no rows is NULL.
    static const std::string sql = [] {
        std::string text = "SELECT CAST(";
        for (int depth = 1; depth <= kLevels; ++depth)
            for (const char* table : {"score_counts", "score_count_deltas"})
                text += std::string("COALESCE((SELECT SUM(n) FROM ") + table +
                        " WHERE game = ? AND period = ? AND depth = " + std::to_string(depth) +
                        " AND node > ? AND node <= ?), 0) + ";
        return text + "(SELECT COUNT(*) FROM scores WHERE game = ? AND period = ? AND score > ? "
                      "AND score < ?) AS BIGINT)";
    }();
    static_assert(kLevels == 5, "the statement below binds five levels");
    const SqlRows rows =
        db.run(sql, {game, period, node(1), lastSibling(1), game, period, node(1), lastSibling(1),
                     game, period, node(2), lastSibling(2), game, period, node(2), lastSibling(2),
                     game, period, node(3), lastSibling(3), game, period, node(3), lastSibling(3),
                     game, period, node(4), lastSibling(4), game, period, node(4), lastSibling(4),
                     game, period, node(5), lastSibling(5), game, period, node(5), lastSibling(5),
                     game, period, score,   bucketEnd});
    return rows.at(0).integer(0);
}

std::int64_t countedEntries(SqlSession& db, const std::string& game, const std::string& period)
{
    // Every entry passes through the root, so its count is the list's size; a list without counts
    // gives 0.
    const SqlRows rows = db.run(
        "SELECT CAST(COALESCE((SELECT SUM(n) FROM score_counts WHERE game = ? AND period = ? AND "
        "depth = 0 AND node = 0), 0) + COALESCE((SELECT SUM(n) FROM score_count_deltas WHERE "
        "game = ? AND period = ? AND depth = 0 AND node = 0), 0) AS BIGINT)",
        {game, period, game, period});
    return rows.at(0).integer(0);
}

} // namespace server
