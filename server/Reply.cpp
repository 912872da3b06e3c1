/*
 * Builds a reply as a RapidJSON document and turns it into text and back. The private constructor
 * writes "status" and "error" first; set, list and append then add members behind them, and body()
 * serializes the result. String values are copied into the document's own allocator, while member
 * names are kept as bare pointers.
 */
#include "server/Reply.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

namespace server {

namespace {
rapidjson::Value textValue(std::string_view text, rapidjson::Document::AllocatorType& a)
{
    return rapidjson::Value(text.data(), static_cast<rapidjson::SizeType>(text.size()), a);
}
} // namespace

ReplyItem::ReplyItem(rapidjson::Document::AllocatorType& allocator)
    : allocator_(allocator), value_(rapidjson::kObjectType)
{
}

ReplyItem& ReplyItem::set(const char* name, std::string_view value)
{
    // The name is stored by pointer, so it must outlive the reply, as a string literal does.
    // AddMember does not look for an existing member: setting a name twice writes it twice.
    value_.AddMember(rapidjson::StringRef(name), textValue(value, allocator_), allocator_);
    return *this;
}

ReplyItem& ReplyItem::set(const char* name, std::int64_t value)
{
    value_.AddMember(rapidjson::StringRef(name), rapidjson::Value(value), allocator_);
    return *this;
}

Reply::Reply(bool succeeded, std::string_view error, int httpStatus)
    : succeeded_(succeeded), httpStatus_(httpStatus)
{
    doc_.SetObject();
    auto& a = doc_.GetAllocator();
    doc_.AddMember("status", rapidjson::StringRef(succeeded ? "success" : "failure"), a);
    doc_.AddMember("error", textValue(error, a), a);
}

Reply::Reply(const Reply& other) : succeeded_(other.succeeded_), httpStatus_(other.httpStatus_)
{
    // Copied through this document's allocator, so the values do not depend on the other reply's
    // memory.
    doc_.CopyFrom(other.doc_, doc_.GetAllocator());
}

Reply& Reply::operator=(const Reply& other)
{
    if (this != &other) {
        succeeded_ = other.succeeded_;
        httpStatus_ = other.httpStatus_;
        doc_.CopyFrom(other.doc_, doc_.GetAllocator());
    }
    return *this;
}

Reply Reply::success()
{
    return Reply(true, "", 200);
}

Reply Reply::failure(std::string_view error, int httpStatus)
{
    return Reply(false, error, httpStatus);
}

Reply& Reply::set(const char* name, std::string_view value)
{
    doc_.AddMember(rapidjson::StringRef(name), textValue(value, doc_.GetAllocator()),
                   doc_.GetAllocator());
    return *this;
}

Reply& Reply::set(const char* name, std::int64_t value)
{
    doc_.AddMember(rapidjson::StringRef(name), rapidjson::Value(value), doc_.GetAllocator());
    return *this;
}

Reply& Reply::list(const char* name)
{
    doc_.AddMember(rapidjson::StringRef(name), rapidjson::Value(rapidjson::kArrayType),
                   doc_.GetAllocator());
    return *this;
}

ReplyItem Reply::item()
{
    // The item draws on this reply's allocator, so it belongs in a list of this same reply.
    return ReplyItem(doc_.GetAllocator());
}

Reply& Reply::append(const char* listName, ReplyItem& item)
{
    // list(listName) must come first, since operator[] expects the member to exist. PushBack moves
    // the value out and leaves the item null.
    doc_[listName].PushBack(item.value(), doc_.GetAllocator());
    return *this;
}

std::string Reply::body() const
{
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    doc_.Accept(writer);
    return std::string(buffer.GetString(), buffer.GetSize());
}

Reply Reply::fromBody(const std::string& body)
{
    // Starts as a success because transact stores only replies that succeeded; Parse then replaces
    // the members written by the constructor.
    Reply reply(true, "", 200);
    reply.doc_.Parse(body.c_str(), body.size());
    if (reply.doc_.HasParseError() || !reply.doc_.IsObject())
        return failure("stored reply lost", 500);
    return reply;
}

} // namespace server
