// The credential every request must carry ("Basic " + credential in the
// "VeldoAuth" header, or in "Authorization"): 16 characters of the Base64
// alphabet, kept in a file that only its owner may read.
#pragma once

#include <optional>
#include <string>

namespace server {

bool validCredential(const std::string& credential);
// The credential in `path`. When the file is missing and `create` is set,
// a random credential is written there first. Returns nothing (and sets
// `error`, which never holds the credential) on failure.
std::optional<std::string> loadCredential(const std::string& path, bool create, std::string& error);
// Compares in time that does not depend on where the texts differ.
bool sameCredential(const std::string& expected, const std::string& given);

} // namespace server
