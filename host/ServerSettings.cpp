#include "host/ServerSettings.h"

#include "engine/KeyValueStore.h"
#include "engine/Log.h"

#include <cctype>
#include <cstdlib>
#include <fstream>

namespace {

constexpr const char* kTag = "JavaInvoke";

bool isBase64Char(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' ||
           c == '/' || c == '=';
}

// A host name goes into a header line: no spaces, no control bytes.
bool validHostName(const std::string& value)
{
    for (unsigned char c : value)
        if (c <= 0x20 || c == 0x7F) return false;
    return true;
}

// The host part of a link: nothing that could start a path, query or login.
bool validLinkHost(const std::string& value)
{
    for (unsigned char c : value)
        if (!std::isalnum(c) && c != '.' && c != '-' && c != ':') return false;
    return true;
}

bool validCredential(const std::string& value)
{
    for (char c : value)
        if (!isBase64Char(c)) return false;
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
    return eng::defaultDataDir() + "/server.conf";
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
