/*
 * Joins the game's table of commands and paths to the functions that answer them. The first use of
 * endpointRoutes builds the list by looking up each command's handler, and findEndpoint searches
 * that list by path. The list is built once and then left unchanged, so the spans and pointers
 * handed out stay valid while the program runs.
 */
#include "server/Endpoints.h"

#include "host/Endpoints.h"

#include <map>
#include <stdexcept>
#include <vector>

namespace server {

namespace {

const std::map<std::string, EndpointHandler>& handlersByCommand()
{
    static const std::map<std::string, EndpointHandler> handlers{
        {"login", handleLogin},
        {"pwdreset", handlePasswordReset},
        {"account", handleAccount},
        {"profile", handleProfile},
        {"updateprofile", handleUpdateProfile},
        {"messages", handleMessages},
        {"messagepost", handleMessagePost},
        {"devkey", handleDevKey},
        {"topscores", handleTopScores},
        {"richest", handleRichest},
        {"myrank", handleMyRank},
        {"postscore", handlePostScore},
        {"backup", handleBackup},
        {"restore", handleRestore},
        {"activate", handleActivate},
        {"coins", handleCoins},
        {"coinsupdate", handleCoinsUpdate},
        {"referralKey", handleReferralKey},
        {"referralbonus", handleReferralBonus},
    };
    return handlers;
}

std::vector<EndpointRoute> buildRoutes()
{
    std::vector<EndpointRoute> routes;
    for (const ServerEndpoint& endpoint : serverEndpoints()) {
        const auto it = handlersByCommand().find(endpoint.command);
        // A command added to the game's table without a handler fails here, on the first use of
        // the routes, instead of becoming a path that nobody answers.
        if (it == handlersByCommand().end())
            throw std::logic_error(std::string("no handler for ") + endpoint.command);
        routes.push_back({endpoint.command, endpoint.path, it->second});
    }
    return routes;
}

} // namespace

std::span<const EndpointRoute> endpointRoutes()
{
    // The language runs this initialisation once even when several threads arrive together.
    static const std::vector<EndpointRoute> routes = buildRoutes();
    return routes;
}

const EndpointRoute* findEndpoint(const std::string& path)
{
    // The path must match exactly; null means that no route has it.
    for (const EndpointRoute& route : endpointRoutes())
        if (route.path == path) return &route;
    return nullptr;
}

} // namespace server
