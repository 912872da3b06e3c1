// The server's tables, written once for both databases: "{id}" stands for
// an auto-numbered key column and "{real}" for a double-precision column.
#pragma once

#include <string>

namespace server {

// The statements that create what is missing, one per element, with the
// two placeholders replaced.
std::string schemaStatements(const std::string& idColumn, const std::string& realColumn);

} // namespace server
