// One reply body: "status" ("success" or "failure"), "error" (empty on
// success, a sentence a player can read otherwise), then the members of
// the command, in the order they were set.
#pragma once

#include <rapidjson/document.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace server {

// One object of a list member ("list", "itemlist").
class ReplyItem {
public:
    explicit ReplyItem(rapidjson::Document::AllocatorType& allocator);
    ReplyItem& set(const char* name, std::string_view value);
    ReplyItem& set(const char* name, std::int64_t value);
    rapidjson::Value& value() { return value_; }

private:
    rapidjson::Document::AllocatorType& allocator_;
    rapidjson::Value value_;
};

class Reply {
public:
    static Reply success();
    // `httpStatus` is the HTTP status of the reply: 200 for a refusal the
    // game expects (a name already taken), 4xx for a request it should
    // never have sent, 5xx when the server failed.
    static Reply failure(std::string_view error, int httpStatus = 200);
    Reply(const Reply& other);
    Reply(Reply&& other) noexcept = default;
    Reply& operator=(const Reply& other);
    Reply& operator=(Reply&& other) noexcept = default;

    Reply& set(const char* name, std::string_view value);
    Reply& set(const char* name, std::int64_t value);
    // Adds an empty list member; fill it with item() and append().
    Reply& list(const char* name);
    ReplyItem item();
    Reply& append(const char* listName, ReplyItem& item);

    bool succeeded() const { return succeeded_; }
    int httpStatus() const { return httpStatus_; }
    std::string body() const;
    // A reply stored earlier as its body text (at-most-once replays).
    static Reply fromBody(const std::string& body);

private:
    Reply(bool succeeded, std::string_view error, int httpStatus);
    rapidjson::Document doc_;
    bool succeeded_;
    int httpStatus_;
};

} // namespace server
