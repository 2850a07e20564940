/*
 * Gives all controls of a page one shared width from the room the widest title leaves.
 */
#include "Quillmont/settings/FormColumn.h"

#include <algorithm>

namespace corvane::form_column {

int trailingWidth(const Trailing& column) {
    // Never below the minimum, as clamp needs its upper bound at or above the lower.
    const int wanted = std::max(column.widestControl, column.minimum);
    return std::clamp(column.rowWidth - column.widestLeading, column.minimum, wanted);
}

} // namespace corvane::form_column
