// The mail outbox: each mail is one .eml file (headers, a blank line, the
// text) in a folder that a mail transfer agent or a person picks up.
#pragma once

#include <string>

namespace server {

// Writes the mail whole or not at all (a temporary file renamed into
// place). Returns false when the folder cannot be written.
bool writeMail(const std::string& folder, const std::string& to, const std::string& subject,
               const std::string& text);

} // namespace server
