// The support forum and the feedback channel.
//
// Sections:
//   messages     a page of a game's forum, newest first
//   messagepost  a forum message (type 1) or feedback to the support team (type 2)
#include "server/Endpoints.h"
#include "server/Fields.h"

namespace server {

namespace {
// The two types are neighbouring numbers and serve below as the bounds passed for "type"; a third
// type needs those bounds widened.
constexpr std::int64_t kForum = 1;
constexpr std::int64_t kFeedback = 2;
constexpr std::int64_t kMaxPage = 50;
constexpr std::int64_t kMaxThread = 2147483647;
} // namespace

Reply handleMessages(Call& call)
{
    const std::string game = gameMember(call.body);
    const std::int64_t type = call.body.integer("type", kForum, kFeedback);
    const std::int64_t thid = call.body.integer("thid", 0, kMaxThread);
    // The result is dropped, so this pid has no influence on the page.
    call.body.integer("pid", 0, kMaxThread); // the game always sends 0
    const std::int64_t index = call.body.integer("index", 0, 1000000000);
    const std::int64_t count = call.body.integer("count", 1, kMaxPage);
    // Feedback is for the support team only.
    if (type == kFeedback) return Reply::failure("Feedback messages are not listed", 403);
    return call.service.transact(false, {}, [&](SqlSession& db) {
        Reply reply = Reply::success();
        reply.list("itemlist");
        // The LEFT JOIN keeps messages whose pid matches no account, and COALESCE gives those an
        // empty name. The index counts messages to skip, not pages: index 50 with count 50 lists
        // the 51st to 100th newest. A message posted between two requests shifts the rest by one,
        // so the next page can repeat one.
        for (const SqlRow& row :
             db.run("SELECT m.id, m.thid, m.message, COALESCE(a.name, '') FROM messages m "
                    "LEFT JOIN accounts a ON a.pid = m.pid WHERE m.game = ? AND m.type = ? AND "
                    "m.thid = ? ORDER BY m.id DESC LIMIT ? OFFSET ?",
                    {game, type, thid, count, index})) {
            // The numbers are column positions in the SELECT above; reordering its columns means
            // changing them here.
            ReplyItem item = reply.item();
            item.set("name", row.text(3))
                .set("msg", row.text(2))
                .set("thid", row.integer(1))
                .set("id", row.integer(0));
            reply.append("itemlist", item);
        }
        return reply;
    });
}

Reply handleMessagePost(Call& call)
{
    const std::string game = gameMember(call.body);
    const std::int64_t type = call.body.integer("type", kForum, kFeedback);
    const std::int64_t thid = call.body.integer("thid", 0, kMaxThread);
    // Here pid is a text id that is looked up in accounts, unlike the number the listing takes.
    const std::string pid = call.body.text("pid", rules::kId);
    const std::string message = call.body.text("message", rules::kMessage);
    Service& service = call.service;
    return service.transact(true, call.info, [&](SqlSession& db) {
        // The lookup shares the insert's transaction, and an unknown pid is refused before
        // anything is written.
        if (db.run("SELECT 1 FROM accounts WHERE pid = ?", {pid}).empty())
            return Reply::failure("Log in to post a message");
        db.run(
            "INSERT INTO messages (game, type, thid, pid, message, at) VALUES (?, ?, ?, ?, ?, ?)",
            {game, type, thid, pid, message, service.now()});
        return Reply::success();
    });
}

} // namespace server
