// The settings kept outside the code: the server's host name, the
// credential sent in the authorisation header of raw requests, and the host
// of the referral links players share.
//
// Each is read, in this order, from the environment (ORBLIX_SERVER_HOST,
// ORBLIX_SERVER_CREDENTIAL, ORBLIX_SHARE_HOST), then from the file
// "server.conf" in the game's data folder (lines "host=...",
// "credential=..." and "share=..."; "#" starts a comment).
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
    // A host name, optionally with ":port" (letters, digits, '.', '-', ':'
    // only, so that it cannot change the link's path or query).
    static std::string shareHost();
    // Plain HTTP even to a server that is not on the loopback
    // (ORBLIX_SERVER_PLAIN_HTTP, or "plainhttp=1" in the file).
    static bool plainHttp();
    // The settings file that is read when the environment sets nothing.
    static std::string configPath();
};
