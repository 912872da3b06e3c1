/*
 * Picks the backend from the form of a database address and turns the text values of a row into
 * numbers.
 */
#include "server/Sql.h"

#include <cstdlib>

namespace server {

std::unique_ptr<Database> openSqliteDatabase(const std::string& path);
std::unique_ptr<Database> openPostgresDatabase(const std::string& url);

// A null gives 0, so isNull must tell the two apart; an index past the row throws
// std::out_of_range.
std::int64_t SqlRow::integer(std::size_t i) const
{
    const auto& v = values.at(i);
    return v ? std::strtoll(v->c_str(), nullptr, 10) : 0;
}

double SqlRow::real(std::size_t i) const
{
    const auto& v = values.at(i);
    return v ? std::strtod(v->c_str(), nullptr) : 0.0;
}

bool urlHoldsPassword(const std::string& url)
{
    const auto scheme = url.find("://");
    if (scheme == std::string::npos) return false;
    if (url.find("password=") != std::string::npos) return true;
    const std::string rest = url.substr(scheme + 3);
    const auto at = rest.find('@');
    return at != std::string::npos && rest.substr(0, at).find(':') != std::string::npos;
}

std::unique_ptr<Database> openDatabase(const std::string& url)
{
    const std::string_view u(url);
    if (u.starts_with("sqlite:")) {
        std::string path(u.substr(7));
        if (path.empty()) throw std::invalid_argument("sqlite: needs a file path");
        return openSqliteDatabase(path);
    }
    if (u.starts_with("postgresql://") || u.starts_with("postgres://"))
        return openPostgresDatabase(url);
    throw std::invalid_argument("the database must be sqlite:PATH or postgresql://...");
}

} // namespace server
