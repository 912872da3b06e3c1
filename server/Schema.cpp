#include "server/Schema.h"

namespace server {

namespace {

// Times are whole seconds since the Unix epoch.
constexpr const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS accounts (
  pid TEXT PRIMARY KEY,
  uid TEXT NOT NULL UNIQUE,
  email TEXT UNIQUE,
  name TEXT NOT NULL,
  city TEXT NOT NULL,
  country TEXT NOT NULL,
  pass_hash TEXT NOT NULL,
  temp_hash TEXT,
  temp_expires BIGINT,
  coins BIGINT NOT NULL DEFAULT 0,
  credits BIGINT NOT NULL DEFAULT 0,
  backup_games {real},
  backup_sound TEXT,
  created BIGINT NOT NULL
);
CREATE TABLE IF NOT EXISTS devices (
  did TEXT PRIMARY KEY,
  game TEXT NOT NULL,
  name TEXT NOT NULL DEFAULT '',
  city TEXT NOT NULL DEFAULT '',
  country TEXT NOT NULL DEFAULT '',
  pid TEXT,
  backup_score {real},
  backup_games {real},
  backup_sound TEXT,
  created BIGINT NOT NULL
);
CREATE TABLE IF NOT EXISTS scores (
  game TEXT NOT NULL,
  period TEXT NOT NULL,
  did TEXT NOT NULL,
  score {real} NOT NULL,
  updated BIGINT NOT NULL,
  PRIMARY KEY (game, period, did)
);
CREATE INDEX IF NOT EXISTS scores_by_rank ON scores (game, period, score);
CREATE TABLE IF NOT EXISTS ledger (
  id {id},
  pid TEXT NOT NULL,
  kind TEXT NOT NULL,
  coins_delta BIGINT NOT NULL,
  credits_delta BIGINT NOT NULL,
  coins_after BIGINT NOT NULL,
  credits_after BIGINT NOT NULL,
  request_id TEXT,
  at BIGINT NOT NULL
);
CREATE INDEX IF NOT EXISTS ledger_by_player ON ledger (pid, id);
CREATE TABLE IF NOT EXISTS replies (
  request_id TEXT PRIMARY KEY,
  body TEXT NOT NULL,
  at BIGINT NOT NULL
);
CREATE INDEX IF NOT EXISTS replies_by_age ON replies (at);
CREATE TABLE IF NOT EXISTS login_failures (
  who TEXT NOT NULL,
  at BIGINT NOT NULL
);
CREATE INDEX IF NOT EXISTS login_failures_by_who ON login_failures (who, at);
CREATE TABLE IF NOT EXISTS messages (
  id {id},
  game TEXT NOT NULL,
  type INTEGER NOT NULL,
  thid INTEGER NOT NULL,
  pid TEXT NOT NULL,
  message TEXT NOT NULL,
  at BIGINT NOT NULL
);
CREATE INDEX IF NOT EXISTS messages_by_thread ON messages (game, type, thid, id);
CREATE TABLE IF NOT EXISTS referral_keys (
  uid TEXT PRIMARY KEY,
  key TEXT NOT NULL UNIQUE,
  game TEXT NOT NULL,
  created BIGINT NOT NULL
);
CREATE TABLE IF NOT EXISTS referrals (
  referred_uid TEXT PRIMARY KEY,
  referrer_uid TEXT NOT NULL,
  claimed INTEGER NOT NULL DEFAULT 0,
  at BIGINT NOT NULL
);
CREATE INDEX IF NOT EXISTS referrals_by_referrer ON referrals (referrer_uid, claimed);
)sql";

// What backups have claimed: each device's backup is numbered, and the
// number last activated is kept, so that one backup is activated once; each
// account's credits brought in by backups over its life, bounded by what
// the game can earn; the device of each referral key and the device and
// player each referral was counted for; the addresses each account logged
// in from.
constexpr const char* kClaimsSchema = R"sql(
CREATE TABLE IF NOT EXISTS backup_claims (
  did TEXT PRIMARY KEY,
  serial BIGINT NOT NULL,
  activated BIGINT NOT NULL
);
CREATE TABLE IF NOT EXISTS account_claims (
  pid TEXT PRIMARY KEY,
  claimed BIGINT NOT NULL
);
CREATE TABLE IF NOT EXISTS referral_devices (
  uid TEXT PRIMARY KEY,
  did TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS referral_claims (
  did TEXT PRIMARY KEY,
  pid TEXT,
  referrer_uid TEXT NOT NULL,
  at BIGINT NOT NULL
);
CREATE UNIQUE INDEX IF NOT EXISTS referral_claims_by_player ON referral_claims (pid)
  WHERE pid IS NOT NULL;
CREATE INDEX IF NOT EXISTS referral_claims_by_referrer ON referral_claims (referrer_uid, at);
CREATE TABLE IF NOT EXISTS login_known (
  who TEXT NOT NULL,
  address TEXT NOT NULL,
  at BIGINT NOT NULL,
  PRIMARY KEY (who, address)
);
)sql";

// Replaces every occurrence in place; `from` must not be empty, or the search would not end.
void replaceAll(std::string& text, const std::string& from, const std::string& to)
{
    // The search resumes behind the inserted text, so a replacement that contains the placeholder
    // is not expanded again.
    for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

} // namespace

std::string schemaStatements(const std::string& idColumn, const std::string& realColumn)
{
    std::string text = std::string(kSchema) + kClaimsSchema;
    replaceAll(text, "{id}", idColumn);
    replaceAll(text, "{real}", realColumn);
    return text;
}

} // namespace server
