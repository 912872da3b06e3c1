/*
 * Wraps a server reply with its command into one JSON text and takes it apart again. The body
 * travels as a string, so reading parses twice: first the envelope, then the text in its "data"
 * member.
 */
#include "host/ReplyEnvelope.h"

#include "host/JSONX.h"

#include <rapidjson/document.h>

namespace {

std::string memberText(const rapidjson::Value& object, const char* name)
{
    if (!object.IsObject()) return {};
    const auto it = object.FindMember(name);
    // Only strings count: a status of 200 written as a number reads as empty.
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

// Replies come from the network: the iterative parser keeps a deeply nested
// body from exhausting the stack.
ServerReply ServerReply::fromEnvelope(const std::string& envelope)
{
    ServerReply reply;
    rapidjson::Document outer;
    outer.Parse<rapidjson::kParseIterativeFlag>(envelope.data(), envelope.size());
    if (outer.HasParseError()) return reply;
    reply.command = memberText(outer, "command");
    reply.data = memberText(outer, "data");

    rapidjson::Document body;
    body.Parse<rapidjson::kParseIterativeFlag>(reply.data.data(), reply.data.size());
    // A body that is not JSON still leaves command and data filled in; only status and error stay
    // empty.
    if (!body.HasParseError()) {
        reply.status = memberText(body, "status");
        reply.error = memberText(body, "error");
    }
    return reply;
}
