// The envelope of a server reply as broadcast with "httpresponse": a JSON
// object {"command": <command>, "data": <reply body as a JSON string>}, and
// the reading every receiver does of it.
#pragma once

#include <string>

// The envelope text for the reply `body` to `command`.
std::string makeReplyEnvelope(const std::string& command, const std::string& body);

// One reply as a receiver sees it. Missing members, and anything that is not
// JSON, read as empty texts.
struct ServerReply {
    std::string command; // the command the reply answers
    std::string data;    // the reply body exactly as the server sent it
    std::string status;  // "status" of the body; "success" when it worked
    std::string error;   // "error" of the body

    bool succeeded() const { return status == "success"; }

    static ServerReply fromEnvelope(const std::string& envelope);
};
