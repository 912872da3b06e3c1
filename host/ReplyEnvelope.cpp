/*
 * Wraps a reply body as a string inside an outer JSON object, and unwraps it by parsing twice:
 * first the envelope, then the text in its data member.
 */
#include "host/ReplyEnvelope.h"

#include "host/JSONX.h"
#include "host/JsonText.h"

#include <rapidjson/document.h>

namespace {

std::string memberText(const rapidjson::Value& object, const char* name)
{
    if (!object.IsObject()) return {};
    const auto it = object.FindMember(name);
    if (it == object.MemberEnd() || !it->value.IsString()) return {};
    return std::string(it->value.GetString(), it->value.GetStringLength());
}

} // namespace

std::string makeReplyEnvelope(const std::string& command, const std::string& body)
{
    JSONX envelope;
    envelope.add("command", command);
    envelope.add("data", body);
    return envelope.getJSON();
}

ServerReply ServerReply::fromEnvelope(const std::string& envelope)
{
    ServerReply reply;
    rapidjson::Document outer;
    if (!parseJson(outer, envelope)) return reply;
    reply.command = memberText(outer, "command");
    reply.data = memberText(outer, "data");

    rapidjson::Document body;
    // A body that is not JSON leaves status empty, so succeeded() is false while data still holds
    // the text. A body such as [1] parses but ends the same way, through memberText's object
    // check.
    if (parseJson(body, reply.data)) {
        reply.status = memberText(body, "status");
        reply.error = memberText(body, "error");
    }
    return reply;
}
