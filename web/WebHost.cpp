#include "web/WebHost.h"

#include "engine/World.h"
#include "host/HostCallbacks.h"
#include "host/javaInvoke.h"

#include <emscripten/emscripten.h>
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cstdlib>
#include <string>

namespace {

// One bridge call to the page's host: method, native signature and the
// arguments as texts, as JSON; the answer (a malloc'd text) is null when
// the host has no such method, else its result as text.
// clang-format off
EM_JS(char*, orblix_host_call, (const char* call), {
    const host = Module.orblixHost;
    if (!host) return 0;
    let result;
    try {
        result = host.call(JSON.parse(UTF8ToString(call)));
    } catch (e) {
        console.warn("the page's host failed: " + e);
        return 0;
    }
    if (result === undefined || result === null) return 0;
    const text = String(result);
    const size = lengthBytesUTF8(text) + 1;
    const out = _malloc(size);
    stringToUTF8(text, out, size);
    return out;
});
// clang-format on

std::optional<std::string> callPage(const javaInvoke::HostCall& call)
{
    rapidjson::StringBuffer text;
    rapidjson::Writer<rapidjson::StringBuffer> w(text);
    w.StartObject();
    w.Key("method");
    w.String(call.method.c_str(), static_cast<rapidjson::SizeType>(call.method.size()));
    w.Key("signature");
    w.String(call.signature.c_str(), static_cast<rapidjson::SizeType>(call.signature.size()));
    w.Key("args");
    w.StartArray();
    for (const std::string& a : call.args)
        w.String(a.c_str(), static_cast<rapidjson::SizeType>(a.size()));
    w.EndArray();
    w.EndObject();
    char* answer = orblix_host_call(text.GetString());
    if (!answer) return std::nullopt;
    std::string out = answer;
    std::free(answer);
    return out;
}

} // namespace

// The page's way back into the game: one host call-back by its name, with
// its text arguments (the second only for ApiHTTPResponse: command, then
// body) and its number (ApiCoinUpdate's operation). Returns a malloc'd text for the one
// call-back that answers (ApiOnBackup), null otherwise; the page frees it.
extern "C" EMSCRIPTEN_KEEPALIVE char* orblix_host_callback(const char* name, const char* text,
                                                           const char* second, int number)
{
    const std::string n = name ? name : "";
    const std::string t = text ? text : "";
    if (n == "ApiHTTPResponse") {
        HostCallbacks::ApiHTTPResponse(t, second ? second : "");
    } else if (n == "ApiInAppResponse") {
        HostCallbacks::ApiInAppResponse(t);
    } else if (n == "ApiInAppAdResponse") {
        HostCallbacks::ApiInAppAdResponse(t);
    } else if (n == "ApiProductInfo1") {
        HostCallbacks::ApiProductInfo1(t);
    } else if (n == "ApiRankUpdate") {
        HostCallbacks::ApiRankUpdate(t);
    } else if (n == "ApiResponse") {
        HostCallbacks::ApiResponse(t);
    } else if (n == "ApiStartChallenge") {
        HostCallbacks::ApiStartChallenge(t);
    } else if (n == "ApiScoreUpdate") {
        HostCallbacks::ApiScoreUpdate(t);
    } else if (n == "ApiCoinUpdate") {
        HostCallbacks::ApiCoinUpdate(t, number);
    } else if (n == "ApiScoreRestore") {
        HostCallbacks::ApiScoreRestore(t);
    } else if (n == "ApiOnBackup") {
        const std::string answer = HostCallbacks::ApiOnBackup();
        char* out = static_cast<char*>(std::malloc(answer.size() + 1));
        if (out) std::copy(answer.c_str(), answer.c_str() + answer.size() + 1, out);
        return out;
    } else if (n == "ApiMiniGameDisabled") {
        HostCallbacks::ApiMiniGameDisabled();
    }
    return nullptr;
}

namespace web {

void installWebHost(eng::World&)
{
    javaInvoke::setHostHandler(callPage);
}

} // namespace web
