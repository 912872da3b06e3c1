// Members of a game-server reply body (the "data" text of a reply
// envelope). A body that does not parse, a missing member and a member of
// another type read as the empty text or the given fallback.
#pragma once

#include <rapidjson/document.h>

#include <string>

class ReplyBody {
public:
    explicit ReplyBody(const std::string& json);

    std::string text(const char* name) const;
    int integer(const char* name, int fallback) const;

private:
    const rapidjson::Value* member(const char* name) const;
    rapidjson::Document doc_;
};
