/*
 * Reads numbered revision keys from the parameters and answers whether a revision is among them.
 */
#include "modules/chipset/helpers/revision_lists.h"

#include <algorithm>

#include "common/kolmu.h"
#include "runtime/format.h"

namespace {

RevisionList read_list(const char* key_format) {
    RevisionList list = {};
    // The count serves as both key number and index, from 00 on. Testing the capacity first keeps
    // a further key from being written past the array.
    while (list.count < RevisionList::capacity &&
           kolmu_param_int(ShortText(key_format, list.count), list.entries[list.count])) {
        ++list.count;
    }
    return list;
}

}  // namespace

bool RevisionList::holds(uint16_t revision) const {
    return revision != empty_entry && std::count(begin(), end(), revision) > 0;
}

// False for a list without entries and for one that has only empty ones.
bool RevisionList::in_use() const { return std::count(begin(), end(), empty_entry) < count; }

RevisionLists read_revision_lists() {
    return {read_list("revision_allowed_%02d"), read_list("revision_not_allowed_%02d")};
}
