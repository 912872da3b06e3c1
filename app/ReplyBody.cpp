/*
 * Parses the body once and looks members up by name, testing the type before each read, because
 * rapidjson's FindMember and typed getters assert when they are called on a value of another type.
 */
#include "app/ReplyBody.h"

#include "host/JsonText.h"

ReplyBody::ReplyBody(const std::string& json)
{
    parseJson(doc_, json); // null when it is no JSON or nested too deep
}

const rapidjson::Value* ReplyBody::member(const char* name) const
{
    if (!doc_.IsObject()) return nullptr;
    auto it = doc_.FindMember(name);
    return it == doc_.MemberEnd() ? nullptr : &it->value;
}

std::string ReplyBody::text(const char* name) const
{
    const rapidjson::Value* v = member(name);
    if (!v || !v->IsString()) return {};
    return std::string(v->GetString(), v->GetStringLength());
}

int ReplyBody::integer(const char* name, int fallback) const
{
    const rapidjson::Value* v = member(name);
    return v && v->IsInt() ? v->GetInt() : fallback;
}
