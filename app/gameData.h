// The game-state record: progress, lives, coins, timers, sound settings,
// account identity and referral state. One instance per run, made on first
// use by getData(), loaded from the key-value store; screens change its
// fields and call save() right after every change to lives, coins, level,
// bonus timer or account data, so that no progress is lost.
//
// Persisted keys (the names every screen refers to):
//   save() writes, in this order and as one batch: "level", "drops",
//   "games", "score", "totalscore", "bonustime", "wheelshow", "duration",
//   "rategametime", "bonusnoti", "pid", "uid", "pwd", "devid", "name",
//   "city", "country", "pname", "lives", "coins", "referralbonus",
//   "speaksound".
//   Written at once by their own writers: "sound" (setSound), "soundeffect",
//   "music", "musicvol", "effectvol" (settings), "referralkey",
//   "referraluid", "bonustype", "perReferralBonus" (server replies), and the
//   per-level ratios "level%d".
#pragma once

#include "engine/NotificationCenter.h"
#include "engine/Ref.h"

#include <string>

class gameData : public eng::Ref {
public:
    // The single record of the run; created, loaded and subscribed on the
    // first call. Never null.
    static gameData* getData();
    // Drops the record so that the next getData() starts a fresh one. For a
    // new world (tests, tools); the game itself keeps one record per run.
    static void destroyInstance();

    // Reads every field; values no screen could work with (a stored
    // value that is not a number, a level outside the table, a negative
    // balance, a volume outside 0..1) fall back to their defaults, named in
    // the log. The unlocked level is never below what the per-level
    // records prove: a level with a ratio was won and opened the next.
    void load();
    void save();
    // The best ratio stored under "level%d" for a level index; 0 when none,
    // and for a stored value that is no ratio (negative, NaN, infinite).
    static float levelRatio(int level);
    // The master sound switch: stores "sound" at once; on reloads sound and
    // restarts the menu music when music is on; off shuts audio down.
    void setSound(bool on);

    // Observers (registered by getData()).
    void dataRecieved(const eng::NotificationCenter::Object& object);
    void inAppRecieved(const eng::NotificationCenter::Object& object);
    void appSettingsParse(const eng::NotificationCenter::Object& object);

    // Referral requests to the game server (fire and forget; the replies
    // arrive through "httpresponse").
    void getReferralKey(const std::string& game);
    void getReferralBonus(const std::string& game, const std::string& key);

    // --- fields, in declaration order ---
    int drops = 0;
    int currentLevel = 0; // not persisted; -1 while the main menu is up
    int level = 0;        // highest unlocked level index
    int lives = 0;
    int coins = 0;
    int movesLeft = 0; // not persisted
    int timeLeft = 0;  // not persisted
    double games = 0;
    double score = 0;
    double totalScore = 0;
    float levelScrollOffset = -1.0f; // not persisted; -1 = none
    double bonusTime = 0;            // epoch seconds; 0 = no bonus period yet
    double wheelShow = 0;
    double rateGameTime = 0;
    int duration = 0;
    int bonusNoti = 1;
    std::string pid;
    std::string uid;
    std::string pwd;
    std::string pname;
    std::string devid;
    std::string name;
    std::string city;
    std::string country;
    bool soundEffect = true;
    bool music = true;
    bool sound = true;
    bool speakSound = true;
    float musicVol = 0.5f;
    float effectVol = 0.5f;
    std::string referralKey;
    std::string referralUid;
    int referralBonus = 0;
    int referralCount = 0; // not persisted
    int bonusType = 1;
    int perReferralBonus = 5;

    // --- class-wide (the run state, app/RunState.h) ---
    static thread_local eng::RefPtr<gameData> mydata; // the single instance; null until first use
    static thread_local bool bAdSupported; // build switch: ads, cross-promotion, referral
    static int DownloadMarket;             // store kind for share, rate and download requests
    static thread_local int inAppMarket;   // store kind for purchases (a copy taken at start)
    static const char* const packageID;
    static const char* const supportID; // this game's thread in the support forum
    static const char* const gameName;  // game code sent to the server

    gameData() = default;
};
