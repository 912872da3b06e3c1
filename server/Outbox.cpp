/*
 * Stores a mail as a file in a folder: the text goes to a hidden temporary file, is flushed to
 * disk, and only then gets its .eml name. Whoever collects *.eml files therefore never meets a
 * half-written one, and a failure after the file is created removes the temporary and returns
 * false.
 */
#include "server/Outbox.h"

#include "server/Fields.h"

#include <fcntl.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>

namespace server {

bool writeMail(const std::string& folder, const std::string& to, const std::string& subject,
               const std::string& text)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    // The folder and every mail in it are the server's own: they hold
    // temporary passwords.
    fs::create_directories(folder, ec);
    // Sets the mode on a folder that already existed too, which create_directories leaves as it
    // was.
    fs::permissions(folder, fs::perms::owner_all, fs::perm_options::replace, ec);
    const std::string name = std::to_string(std::time(nullptr)) + "-" + newId();
    const fs::path temporary = fs::path(folder) / ("." + name + ".tmp");
    const fs::path final = fs::path(folder) / (name + ".eml");
    char date[64];
    const std::time_t t = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&t, &tm);
    std::strftime(date, sizeof date, "%a, %d %b %Y %H:%M:%S +0000", &tm);
    const std::string mail = "To: " + to + "\r\nSubject: " + subject + "\r\nDate: " + date +
                             "\r\nMIME-Version: 1.0\r\nContent-Type: text/plain; charset=utf-8\r\n"
                             "\r\n" +
                             text;
    // Created 0600 from the start, never readable by others for a moment.
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    std::size_t done = 0;
    // write may take only part of the bytes, so each round continues after those already written.
    while (done < mail.size()) {
        const ssize_t n = ::write(fd, mail.data() + done, mail.size() - done);
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
    const bool written = done == mail.size() && ::fsync(fd) == 0;
    // close comes first in the condition so that the descriptor is released even when writing
    // failed.
    if (::close(fd) != 0 || !written) {
        fs::remove(temporary, ec);
        return false;
    }
    // Both names are in the same folder, so the rename stays within one file system and happens in
    // one step.
    fs::rename(temporary, final, ec);
    if (ec) {
        fs::remove(temporary, ec);
        return false;
    }
    return true;
}

} // namespace server
