/*
 * Writes a mail under a hidden temporary name and renames it to .eml once its contents are
 * written, so whoever collects *.eml files doesn't meet a half-written one. Each failure after the
 * file was opened tries to remove the temporary file.
 */
#include "server/Outbox.h"

#include "server/Fields.h"

#include <ctime>
#include <filesystem>
#include <fstream>

namespace server {

bool writeMail(const std::string& folder, const std::string& to, const std::string& subject,
               const std::string& text)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    // The error code is not looked at: without a usable folder the stream fails to open, and the
    // check after the flush reports it.
    fs::create_directories(folder, ec);
    const std::string name = std::to_string(std::time(nullptr)) + "-" + newId();
    // The temporary file lies in the same folder because a rename cannot cross file systems.
    const fs::path temporary = fs::path(folder) / ("." + name + ".tmp");
    const fs::path final = fs::path(folder) / (name + ".eml");
    {
        std::ofstream out(temporary, std::ios::binary);
        char date[64];
        const std::time_t t = std::time(nullptr);
        std::tm tm{};
        gmtime_r(&t, &tm);
        std::strftime(date, sizeof date, "%a, %d %b %Y %H:%M:%S +0000", &tm);
        out << "To: " << to << "\r\n"
            << "Subject: " << subject << "\r\n"
            << "Date: " << date << "\r\n"
            << "MIME-Version: 1.0\r\n"
            << "Content-Type: text/plain; charset=utf-8\r\n"
            << "\r\n"
            << text;
        // Buffered text may not have reached the file yet; flushing first lets a full disk show in
        // the stream's state before the rename.
        out.flush();
        if (!out) {
            fs::remove(temporary, ec);
            return false;
        }
    }
    fs::permissions(temporary, fs::perms::owner_read | fs::perms::owner_write, ec);
    fs::rename(temporary, final, ec);
    if (ec) {
        fs::remove(temporary, ec);
        return false;
    }
    return true;
}

} // namespace server
