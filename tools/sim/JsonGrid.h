// Writes a board-sized grid (8 rows of 6) as a JSON member of arrays.
#pragma once

#include "puzzle/Board.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

namespace sim {

using JsonWriter = rapidjson::Writer<rapidjson::StringBuffer>;

// `key`: [[value(0,0), ...], ...], rows from the top.
template <class F> void writeGrid(JsonWriter& w, const char* key, F&& value)
{
    w.Key(key);
    w.StartArray();
    for (int r = 0; r < kBoardRows; ++r) {
        w.StartArray();
        for (int c = 0; c < kBoardCols; ++c)
            w.Int(value(r, c));
        w.EndArray();
    }
    w.EndArray();
}

} // namespace sim
