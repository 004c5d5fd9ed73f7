// filled_table.h -- a function table filled by one of the library's exports.
#ifndef ZEM_SUPPORT_FILLED_TABLE_H
#define ZEM_SUPPORT_FILLED_TABLE_H

#include <stdexcept>

#include "zem.h"

namespace support {

// The table ZEM_InitializeA or ZEM_InitializeW fills; throws when it refuses.
inline ZEM_FUNCTION_TABLE FilledTable(ZEM_PFN_INITIALIZE initialize)
{
    ZEM_FUNCTION_TABLE table{};
    table.cbSize = sizeof table;
    if (initialize == nullptr || !initialize(&table)) {
        throw std::runtime_error("the library does not fill its table");
    }
    return table;
}

}  // namespace support

#endif
