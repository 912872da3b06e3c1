#include "server/RankCounts.h"

#include <limits>
#include <map>
#include <tuple>

namespace server {

namespace {

constexpr int kLevels = 5;       // levels below the root
constexpr int kBitsPerLevel = 8; // each node splits its range into 256
constexpr int kKeyBits = kLevels * kBitsPerLevel;
constexpr std::int64_t kMaxKey = (std::int64_t{1} << kKeyBits) - 1;

int shiftOf(int depth)
{
    return kKeyBits - depth * kBitsPerLevel;
}

// The whole part of a row's score, clamped to the tree's range (a score
// outside it, written by hand, still counts, in the first or last leaf).
std::string keyOf(const std::string& row)
{
    return "MIN(MAX(CAST(" + row + "score AS INTEGER), 0), " + std::to_string(kMaxKey) + ")";
}

std::int64_t keyOf(double score)
{
    if (!(score >= 1)) return 0;
    if (score >= static_cast<double>(kMaxKey)) return kMaxKey;
    return static_cast<std::int64_t>(score);
}

std::string addPath(const std::string& row)
{
    std::string sql = "INSERT INTO score_counts (game, period, depth, node, n) VALUES ";
    for (int depth = 0; depth <= kLevels; ++depth)
        sql += std::string(depth ? ", " : "") + "(" + row + "game, " + row + "period, " +
               std::to_string(depth) + ", " + keyOf(row) + " >> " + std::to_string(shiftOf(depth)) +
               ", 1)";
    return sql + " ON CONFLICT (game, period, depth, node) DO UPDATE SET n = n + 1;\n";
}

std::string removePath(const std::string& row)
{
    std::string sql;
    for (int depth = 0; depth <= kLevels; ++depth)
        sql += "UPDATE score_counts SET n = n - 1 WHERE game = " + row +
               "game AND period = " + row + "period AND depth = " + std::to_string(depth) +
               " AND node = " + keyOf(row) + " >> " + std::to_string(shiftOf(depth)) + ";\n";
    return sql;
}

void rebuild(SqlSession& db, const std::string& game, const std::string& period)
{
    db.run("DELETE FROM score_counts WHERE game = ? AND period = ?", {game, period});
    for (int depth = 0; depth <= kLevels; ++depth) {
        // The statement text differs by depth only in constants.
        const std::string sql =
            "INSERT INTO score_counts (game, period, depth, node, n) SELECT game, period, " +
            std::to_string(depth) + ", " + keyOf("") + " >> " + std::to_string(shiftOf(depth)) +
            ", COUNT(*) FROM scores WHERE game = ? AND period = ? GROUP BY 4";
        db.run(sql, {game, period});
    }
}

} // namespace

std::string rankCountStatements()
{
    return "CREATE TABLE IF NOT EXISTS score_counts (\n"
           "  game TEXT NOT NULL,\n"
           "  period TEXT NOT NULL,\n"
           "  depth INTEGER NOT NULL,\n"
           "  node INTEGER NOT NULL,\n"
           "  n INTEGER NOT NULL,\n"
           "  PRIMARY KEY (game, period, depth, node)\n"
           ") WITHOUT ROWID;\n"
           "CREATE TRIGGER IF NOT EXISTS score_counts_insert AFTER INSERT ON scores BEGIN\n" +
           addPath("NEW.") +
           "END;\n"
           "CREATE TRIGGER IF NOT EXISTS score_counts_delete AFTER DELETE ON scores BEGIN\n" +
           removePath("OLD.") +
           "END;\n"
           "CREATE TRIGGER IF NOT EXISTS score_counts_update AFTER UPDATE OF game, period, score "
           "ON scores WHEN OLD.game IS NOT NEW.game OR OLD.period IS NOT NEW.period OR " +
           keyOf("OLD.") + " <> " + keyOf("NEW.") + " BEGIN\n" + removePath("OLD.") +
           addPath("NEW.") + "END;\n";
}

int refreshRankCounts(SqlSession& db)
{
    // Per list: the number of entries and two sums over the leaves' keys
    // (split so that neither can overflow). A mismatch means rows were
    // written past the triggers.
    using Sums = std::tuple<std::int64_t, std::int64_t, std::int64_t>;
    std::map<std::pair<std::string, std::string>, Sums> entries, counted;
    for (const SqlRow& row :
         db.run("SELECT game, period, COUNT(*), SUM(" + keyOf("") + " >> 20), SUM(" + keyOf("") +
                " & 1048575) FROM scores GROUP BY game, period"))
        entries[{row.text(0), row.text(1)}] = {row.integer(2), row.integer(3), row.integer(4)};
    for (const SqlRow& row :
         db.run("SELECT game, period, SUM(CASE WHEN depth = 0 THEN n ELSE 0 END), "
                "SUM(CASE WHEN depth = " +
                std::to_string(kLevels) +
                " THEN n * (node >> 20) ELSE 0 END), SUM(CASE WHEN depth = " +
                std::to_string(kLevels) +
                " THEN n * (node & 1048575) ELSE 0 END) FROM score_counts GROUP BY game, period"))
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
        if (std::get<0>(sums) != 0) ++rebuilt;
        db.run("DELETE FROM score_counts WHERE game = ? AND period = ?", {list.first, list.second});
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
    auto node = [&](int depth) { return key >> shiftOf(depth); };
    auto lastSibling = [&](int depth) { return node(depth) | ((1 << kBitsPerLevel) - 1); };
    const double bucketEnd =
        key == kMaxKey ? std::numeric_limits<double>::infinity() : static_cast<double>(key + 1);
    static const std::string sql = [] {
        std::string text = "SELECT CAST(";
        for (int depth = 1; depth <= kLevels; ++depth)
            text += "(SELECT TOTAL(n) FROM score_counts WHERE game = ? AND period = ? AND depth "
                    "= " +
                    std::to_string(depth) + " AND node > ? AND node <= ?) + ";
        return text + "(SELECT COUNT(*) FROM scores WHERE game = ? AND period = ? AND score > ? "
                      "AND score < ?) AS INTEGER)";
    }();
    static_assert(kLevels == 5, "the statement below binds five levels");
    const SqlRows rows =
        db.run(sql, {game, period, node(1), lastSibling(1), game, period, node(2), lastSibling(2),
                     game, period, node(3), lastSibling(3), game, period, node(4), lastSibling(4),
                     game, period, node(5), lastSibling(5), game, period, score,   bucketEnd});
    return rows.at(0).integer(0);
}

std::int64_t countedEntries(SqlSession& db, const std::string& game, const std::string& period)
{
    const SqlRows rows = db.run(
        "SELECT n FROM score_counts WHERE game = ? AND period = ? AND depth = 0 AND node = 0",
        {game, period});
    return rows.empty() ? 0 : rows[0].integer(0);
}

} // namespace server
