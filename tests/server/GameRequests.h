// The game's requests, written as the game writes them (JSONX, members in
// the game's order, Base64 where the game encodes) and sent to a server;
// replies read as the game's receivers read them (ReplyBody).
#pragma once

#include "tests/support/ServerProcess.h"

#include <string>
#include <vector>

// The support id of the game, sent as "game" by the forum.
inline constexpr const char* kSupportGame = "123456";

struct Answer {
    int http = 0;
    std::string body;

    bool ok() const { return text("status") == "success"; }
    std::string text(const char* name) const;
    int integer(const char* name, int fallback = -1) const;
    // The objects of a list member, each as its own JSON text.
    std::vector<std::string> items(const char* list) const;
};

// One member of a list item, read like the game reads it.
std::string itemText(const std::string& item, const char* name);

class GameRequests {
public:
    explicit GameRequests(const testsupport::ServerProcess& server) : server_(server) {}

    // Any request: `command` picks the path from the game's endpoint table.
    Answer send(const std::string& command, const std::string& body,
                const std::vector<std::string>& headers = {}) const;

    Answer login(const std::string& user, const std::string& password) const;
    Answer recoverPwd(const std::string& email) const;
    Answer createAccount(const std::string& name, const std::string& user, const std::string& email,
                         const std::string& password) const;
    Answer getProfile(const std::string& pid) const;
    Answer updateProfile(const std::string& pid, const std::string& name, const std::string& email,
                         const std::string& password, const std::string& city,
                         const std::string& country) const;
    Answer getMessages(const std::string& game, int type, int index, int count) const;
    Answer createMessage(const std::string& game, const std::string& pid, int type,
                         const std::string& message) const;
    Answer getDevKey(const std::string& game = "qorlix") const;
    Answer getTopScorer(const std::string& report, const std::string& did, int cat,
                        int count = 10) const;
    Answer getRichestList(const std::string& pid) const;
    Answer getMyRank(const std::string& devID, const std::string& report = "all") const;
    Answer postScore(const std::string& did, float score) const;
    Answer backupdata(const std::string& did, const std::string& name, const std::string& city,
                      const std::string& country, float score, const std::string& payload) const;
    Answer activateBackup(const std::string& did, const std::string& pid) const;
    Answer restoreScore(const std::string& pid) const;
    Answer getCoins(const std::string& pid) const;
    Answer updateCredits(const std::string& pid, const std::string& amount, int op,
                         const std::string& requestId = "") const;
    Answer getReferralKey(const std::string& game = "orblix") const;
    Answer getReferralBonus(const std::string& key) const;

    // A registered device and a player with a backup of `credits`
    // activated: the state the coin store starts from.
    struct Player {
        std::string did, pid;
    };
    Player playerWithCredits(const std::string& user, float credits) const;

private:
    const testsupport::ServerProcess& server_;
};

// The game's backup payload: {"score", "gamecount", "sound"}.
std::string backupPayload(float score, float games, const char* sound = "1");
