// Which function answers which path. The commands and paths are the game's
// own table (host/Endpoints.h); every command of it has a handler here.
#pragma once

#include "server/Reply.h"
#include "server/Service.h"

#include <span>
#include <string>

namespace server {

using EndpointHandler = Reply (*)(Call&);

struct EndpointRoute {
    const char* command;
    std::string path;
    EndpointHandler handler;
};

std::span<const EndpointRoute> endpointRoutes();
const EndpointRoute* findEndpoint(const std::string& path);

// Handlers, one per command, grouped by file.
Reply handleLogin(Call&);         // AccountEndpoints.cpp
Reply handlePasswordReset(Call&); //
Reply handleAccount(Call&);       //
Reply handleProfile(Call&);       //
Reply handleUpdateProfile(Call&); //
Reply handleMessages(Call&);      // MessageEndpoints.cpp
Reply handleMessagePost(Call&);   //
Reply handleDevKey(Call&);        // ScoreEndpoints.cpp
Reply handleTopScores(Call&);     //
Reply handleMyRank(Call&);        //
Reply handlePostScore(Call&);     //
Reply handleBackup(Call&);        // BackupEndpoints.cpp
Reply handleRestore(Call&);       //
Reply handleActivate(Call&);      //
Reply handleRichest(Call&);       // CoinEndpoints.cpp
Reply handleCoins(Call&);         //
Reply handleCoinsUpdate(Call&);   //
Reply handleReferralKey(Call&);   // ReferralEndpoints.cpp
Reply handleReferralBonus(Call&); //

} // namespace server
