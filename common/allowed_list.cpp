#include "common/allowed_list.h"

#include "runtime/format.h"

namespace {

bool read_entry(const char* key_format, int index, uint16_t& entry) {
    return kolmu_param_int(ShortText(key_format, index), entry);
}

}  // namespace

int AllowedList::find(uint16_t value) const {
    int index = count - 1;
    while (index >= 0 && entries[index] != value) --index;
    return index;
}

bool AllowedList::accepts(uint16_t value) const {
    return kind != Kind::both && (find(value) >= 0) == (kind == Kind::allowed);
}

AllowedList read_allowed_list(AllowedKeys keys) {
    AllowedList list;
    const bool has_allowed = read_entry(keys.allowed, 0, list.entries[0]);
    const bool has_not_allowed = read_entry(keys.not_allowed, 0, list.entries[0]);
    if (has_allowed == has_not_allowed) {
        list.kind = has_allowed ? AllowedList::Kind::both : AllowedList::Kind::none;
        return list;
    }
    list.kind = has_allowed ? AllowedList::Kind::allowed : AllowedList::Kind::not_allowed;
    list.key_format = has_allowed ? keys.allowed : keys.not_allowed;
    for (uint16_t& entry : list.entries) {
        if (!read_entry(list.key_format, list.count, entry)) break;
        ++list.count;
    }
    return list;
}

AllowedList load_allowed_list(const AllowedListCheck& check) {
    const AllowedList list = read_allowed_list(check.keys);
    for (int i = 0; check.entry_line && i < list.count; ++i) {
        trace(list.key_format, i);
        trace(check.entry_line, list.entries[i]);
    }
    return list;
}

TestResult check_allowed_lists(const AllowedListCheck& check, uint16_t actual) {
    return judge_allowed_list(check, load_allowed_list(check), actual);
}

TestResult judge_allowed_list(const AllowedListCheck& check, const AllowedList& list, uint16_t actual) {
    if (list.kind == AllowedList::Kind::none) return test_passed;
    if (list.kind == AllowedList::Kind::both) {
        return report_test_error(check.both_lists, check.keys.allowed, check.keys.not_allowed, 0, 0);
    }
    if (check.actual_line) trace(check.actual_line, actual);

    if (list.accepts(actual)) return test_passed;
    if (list.kind == AllowedList::Kind::allowed) return report_test_error(check.not_in_allowed_list, actual);
    const int index = list.find(actual);
    return report_test_error(check.in_not_allowed_list, index, list.entries[index], actual);
}
