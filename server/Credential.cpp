/*
 * Loads the shared credential from its file, making the file first if asked, and compares it with
 * what a request presents. Loading ends by reading the file even just after creating it, so a
 * fresh credential goes through the same trimming and format check as one typed by hand.
 */
#include "server/Credential.h"

#include "host/base64.h"

#include <sodium.h>

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace server {

bool validCredential(const std::string& credential)
{
    if (credential.size() != 16) return false;
    for (char c : credential) {
        const bool alphabet = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                              (c >= '0' && c <= '9') || c == '+' || c == '/' || c == '=';
        if (!alphabet) return false;
    }
    return true;
}

std::optional<std::string> loadCredential(const std::string& path, bool create, std::string& error)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    if (!fs::exists(path, ec) && create) {
        // 12 bytes encode to exactly 16 Base64 characters without padding, the length
        // validCredential demands.
        unsigned char bytes[12];
        randombytes_buf(bytes, sizeof bytes);
        const std::string fresh = base64::base64_encode(bytes, sizeof bytes) + "\n";
        if (!fs::path(path).parent_path().empty())
            fs::create_directories(fs::path(path).parent_path(), ec);
        // O_EXCL makes the open fail if the file has appeared since the check above, so its
        // content is not overwritten. A failed open sets no error here: the read below either
        // finds that file or reports the failure.
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
        if (fd >= 0) {
            const bool written =
                ::write(fd, fresh.data(), fresh.size()) == static_cast<ssize_t>(fresh.size());
            ::close(fd);
            if (!written) {
                error = "could not write the credential file " + path;
                return std::nullopt;
            }
        }
    }
    std::ifstream in(path);
    if (!in) {
        error = "cannot read the credential file " + path;
        return std::nullopt;
    }
    std::stringstream text;
    text << in.rdbuf();
    std::string credential = text.str();
    // Drops the line end written on creation and any blanks around the text. A file of blanks only
    // becomes empty and fails the format check.
    const auto first = credential.find_first_not_of(" \t\r\n");
    const auto last = credential.find_last_not_of(" \t\r\n");
    credential = first == std::string::npos ? "" : credential.substr(first, last - first + 1);
    if (!validCredential(credential)) {
        error = "the credential file " + path + " must hold 16 Base64 characters";
        return std::nullopt;
    }
    return credential;
}

bool sameCredential(const std::string& expected, const std::string& given)
{
    // sodium_memcmp takes a single length for both texts, so with unequal sizes it would read past
    // the end of the shorter one.
    if (expected.size() != given.size()) return false;
    return sodium_memcmp(expected.data(), given.data(), expected.size()) == 0;
}

} // namespace server
