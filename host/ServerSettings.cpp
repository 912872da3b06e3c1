#include "host/ServerSettings.h"

#include "engine/KeyValueStore.h"
#include "engine/Log.h"
#include "engine/NumberText.h"
#include "engine/World.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <cctype>
#include <cstdlib>
#include <fstream>

namespace {

constexpr const char* kTag = "JavaInvoke";

// A DNS name is at most 253 characters; with brackets and a port the
// setting is a little longer. A credential is 16 Base64 characters.
constexpr size_t kMaxHostNameLength = 253;
constexpr size_t kMaxHostLength = kMaxHostNameLength + 8;
constexpr size_t kCredentialLength = 16;

bool isBase64Char(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' ||
           c == '/';
}

bool isDigits(const std::string& text)
{
    return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
}

// One label of a host name: letters, digits and inner hyphens, 1 to 63.
bool validLabel(const std::string& label)
{
    if (label.empty() || label.size() > 63 || label.front() == '-' || label.back() == '-')
        return false;
    for (char c : label)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-') return false;
    return true;
}

// A host name ("game.example.org") or an IPv4 address, as DNS allows it.
bool validName(const std::string& name)
{
    if (name.empty() || name.size() > kMaxHostNameLength) return false;
    size_t start = 0;
    for (;;) {
        const size_t dot = name.find('.', start);
        if (!validLabel(name.substr(start, dot == std::string::npos ? dot : dot - start)))
            return false;
        if (dot == std::string::npos) return true;
        start = dot + 1;
    }
}

// The host goes into the Host header as it stands: a name or an IPv4
// address, or an IPv6 address in brackets, each with an optional ":port".
bool validHostName(const std::string& value)
{
    if (value.empty()) return true; // unset
    if (value.size() > kMaxHostLength) return false;
    std::string host = value, port;
    if (value.front() == '[') {
        const size_t close = value.find(']');
        if (close == std::string::npos) return false;
        host = value.substr(1, close - 1);
        const std::string rest = value.substr(close + 1);
        if (!rest.empty()) {
            if (rest[0] != ':') return false;
            port = rest.substr(1);
            if (port.empty()) return false;
        }
        in6_addr address{};
        if (inet_pton(AF_INET6, host.c_str(), &address) != 1) return false;
    } else {
        const size_t colon = value.find(':');
        if (colon != std::string::npos) {
            host = value.substr(0, colon);
            port = value.substr(colon + 1);
            if (port.empty()) return false;
        }
        if (!validName(host)) return false;
    }
    if (port.empty()) return true;
    unsigned number = 0;
    return isDigits(port) && port.size() <= 5 && eng::parseWholeNumber(port, number) &&
           number >= 1 && number <= 65535;
}

// The host part of a link: nothing that could start a path, query or login.
bool validLinkHost(const std::string& value)
{
    for (unsigned char c : value)
        if (!std::isalnum(c) && c != '.' && c != '-' && c != ':') return false;
    return true;
}

// Exactly kCredentialLength Base64 characters, '=' padding only at the end.
bool validCredential(const std::string& value)
{
    if (value.empty()) return true; // unset
    if (value.size() != kCredentialLength) return false;
    const size_t padding = value.find('=');
    const size_t data = padding == std::string::npos ? value.size() : padding;
    if (value.size() - data > 2) return false;
    for (size_t i = 0; i < value.size(); ++i)
        if (i < data ? !isBase64Char(value[i]) : value[i] != '=') return false;
    return true;
}

std::string trim(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) return {};
    const auto last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

// The value of `key` in the settings file, or "" when absent.
std::string fromFile(const std::string& key)
{
    std::ifstream in(ServerSettings::configPath());
    std::string line;
    while (std::getline(in, line)) {
        const std::string entry = trim(line);
        if (entry.empty() || entry[0] == '#') continue;
        const auto eq = entry.find('=');
        if (eq == std::string::npos) continue;
        if (trim(entry.substr(0, eq)) == key) return trim(entry.substr(eq + 1));
    }
    return {};
}

std::string setting(const char* variable, const char* key, bool (*valid)(const std::string&))
{
    const char* fromEnvironment = std::getenv(variable);
    std::string value = fromEnvironment && *fromEnvironment ? fromEnvironment : fromFile(key);
    if (!valid(value)) {
        // Only the setting's name: its value may be a secret.
        ENG_LOGW(kTag, "server setting %s is malformed and is ignored", key);
        return {};
    }
    return value;
}

} // namespace

std::string ServerSettings::configPath()
{
    // The folder the program was given (--data-dir), else the game's own.
    const eng::World* world = eng::World::current();
    const std::string dir = world && !world->options().dataDir.empty() ? world->options().dataDir
                                                                       : eng::defaultDataDir();
    return dir + "/server.conf";
}

std::string ServerSettings::hostName()
{
    return setting("ORBLIX_SERVER_HOST", "host", validHostName);
}

std::string ServerSettings::credential()
{
    return setting("ORBLIX_SERVER_CREDENTIAL", "credential", validCredential);
}

std::string ServerSettings::shareHost()
{
    return setting("ORBLIX_SHARE_HOST", "share", validLinkHost);
}

bool ServerSettings::plainHttp()
{
    const std::string value =
        setting("ORBLIX_SERVER_PLAIN_HTTP", "plainhttp", [](const std::string&) { return true; });
    return value == "1" || value == "yes" || value == "true";
}
