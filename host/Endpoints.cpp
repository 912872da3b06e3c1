/*
 * Maps command names to URL paths through one constant table, which callers can list whole or
 * search by name.
 */
#include "host/Endpoints.h"

#include <array>
#include <string_view>

namespace {

// The count must match the rows: a larger one would leave null pointers at the end, which
// endpointPath() would compare with.
constexpr std::array<ServerEndpoint, 19> kEndpoints{{
    {"login", "/users.svc/Rest/valid"},
    {"pwdreset", "/users.svc/Rest/password"},
    {"account", "/users.svc/Rest/account"},
    {"profile", "/users.svc/Rest/profile"},
    {"updateprofile", "/users.svc/Rest/updateprofile"},
    {"messages", "/Message.svc/Rest/messages"},
    {"messagepost", "/Message.svc/Rest/message"},
    {"devkey", "/Score.svc/Rest/devid"},
    {"topscores", "/Score.svc/Rest/topscores"},
    {"richest", "/users.svc/Rest/richest"},
    {"myrank", "/Score.svc/Rest/myrank"},
    {"postscore", "/Score.svc/Rest/score"},
    {"backup", "/Score.svc/Rest/backup"},
    {"restore", "/Score.svc/Rest/restore"},
    {"activate", "/Score.svc/Rest/activate"},
    {"coins", "/users.svc/Rest/coins"},
    {"coinsupdate", "/users.svc/Rest/credits"},
    {"referralKey", "/users.svc/Rest/key"},
    {"referralbonus", "/users.svc/Rest/bonus"},
}};

} // namespace

std::span<const ServerEndpoint> serverEndpoints()
{
    // The span points at static storage, so it stays valid for the whole run.
    return kEndpoints;
}

std::string endpointPath(const std::string& command)
{
    // Linear search, exact and case-sensitive: "referralKey" is found, "referralkey" is not.
    for (const auto& endpoint : kEndpoints)
        if (command == endpoint.command) return endpoint.path;
    return {};
}
