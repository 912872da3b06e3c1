// The settings kept outside the code: the server's host name, the
// credential sent in the authorisation header of raw requests, and the host
// of the referral links players share.
//
// Each is read, in this order, from the environment (ORBLIX_SERVER_HOST,
// ORBLIX_SERVER_CREDENTIAL, ORBLIX_SHARE_HOST), then from the file
// "server.conf" in the data folder the program runs on (its --data-dir,
// else the game's own; lines "host=...", "credential=..." and "share=...";
// "#" starts a comment). There is no built-in value: an unset setting is
// the empty text. The host is a host name or an IPv4 address, or an IPv6
// address in brackets, with an optional ":port" (at most 261 characters);
// the credential is exactly 16 Base64 characters, '=' only as padding at
// its end. Anything else is refused (logged by the setting's name) and
// reads as empty. Values are never logged.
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
