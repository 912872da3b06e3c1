// The two server settings kept outside the code: the server's host name and
// the credential sent in the authorisation header of raw requests.
//
// Each is read, in this order, from the environment (ORBLIX_SERVER_HOST,
// ORBLIX_SERVER_CREDENTIAL), then from the file "server.conf" in the game's
// data folder (lines "host=..." and "credential=..."; "#" starts a comment).
// There is no built-in value: an unset setting is the empty text. A value
// that could break the request header (control characters, spaces, and for
// the credential anything outside the Base64 alphabet) is refused and reads
// as empty. Values are never logged.
#pragma once

#include <string>

class ServerSettings {
public:
    static std::string hostName();
    static std::string credential();
    // Plain HTTP even to a server that is not on the loopback
    // (ORBLIX_SERVER_PLAIN_HTTP, or "plainhttp=1" in the file).
    static bool plainHttp();
    // The settings file that is read when the environment sets nothing.
    static std::string configPath();
};
