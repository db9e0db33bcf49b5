#include "common/environment_block.h"

#include <algorithm>

#include "runtime/dos.h"
#include "runtime/program.h"
#include "runtime/text.h"

namespace {

constexpr uint8_t interpreter_vector = 0x2E;
constexpr uint16_t psp_signature = 0x20CD;  // INT 20h
constexpr uint16_t psp_parent = 0x16;
constexpr uint16_t control_block_size = 3;
constexpr uint32_t largest_environment = 0x8000;
constexpr int deepest_nesting = 64;

bool is_prefix(uint16_t segment) { return segment != 0 && far_read_word({segment, 0}) == psp_signature; }

}  // namespace

EnvironmentBlock EnvironmentBlock::of_interrupt_2e_owner(Names names) {
    return {get_vector(interpreter_vector).segment, names};
}

// The root interpreter is its own parent.
EnvironmentBlock EnvironmentBlock::of_root_parent(Names names) {
    uint16_t prefix = program_prefix();
    for (int depth = 0; depth < deepest_nesting && is_prefix(prefix); ++depth) {
        const uint16_t parent = far_read_word({prefix, psp_parent});
        if (parent == prefix) return {prefix, names};
        prefix = parent;
    }
    return {0, names};
}

EnvironmentBlock::EnvironmentBlock(uint16_t prefix, Names names) : names_(names) {
    if (!is_prefix(prefix)) return;
    start_ = {far_read_word({prefix, psp_environment}), 0};
    const FarPtr control_block(start_.segment - 1, 0);
    const uint8_t mark = far_read_byte(control_block);
    if (!start_ || (mark != 'M' && mark != 'Z')) return;
    size_ = std::min<uint32_t>(far_read_word(control_block + control_block_size) * 16, largest_environment);
    if (end_of_entries() >= size_) size_ = 0;
}

uint32_t EnvironmentBlock::behind_text(uint32_t offset) const {
    while (at(offset) != 0) ++offset;
    return offset + 1;
}

uint32_t EnvironmentBlock::end_of_entries() const {
    uint32_t offset = 0;
    while (at(offset) != 0) offset = behind_text(offset);
    return offset;
}

// A count word of 1 and the owner's path may follow the empty entry.
uint32_t EnvironmentBlock::end_of_used_part() const {
    const uint32_t end = end_of_entries() + 1;
    return at(end) == 1 && at(end + 1) == 0 ? std::min(behind_text(end + 2), size_) : end;
}

// The entry's offset, or that of the empty entry.
uint32_t EnvironmentBlock::find_entry(const char* name) const {
    const size_t length = strlen(name);
    uint32_t entry = 0;
    for (; at(entry) != 0; entry = behind_text(entry)) {
        const auto spelled = [&](size_t i) -> char {
            return names_ == Names::any_case ? to_upper(at(entry + i)) : at(entry + i);
        };
        size_t same = 0;
        while (same < length && spelled(same) == to_upper(name[same])) ++same;
        if (same == length && at(entry + length) == '=') break;
    }
    return entry;
}

FarPtr EnvironmentBlock::find(const char* name) const {
    const uint32_t entry = find_entry(name);
    return at(entry) != 0 ? start_ + (entry + strlen(name) + 1) : FarPtr{};
}

bool EnvironmentBlock::set(const char* name, const char* value) const {
    const uint32_t entry = find_entry(name);
    const uint32_t old_end = at(entry) != 0 ? behind_text(entry) : entry;
    const uint32_t new_end = *value != '\0' ? entry + strlen(name) + strlen(value) + 2 : entry;
    const uint32_t rest = end_of_used_part() - old_end;
    if (new_end + rest > size_) return false;

    for (uint32_t i = 0; i < rest; ++i) {
        const uint32_t offset = new_end > old_end ? rest - 1 - i : i;
        far_write_byte(start_ + (new_end + offset), at(old_end + offset));
    }
    if (*value == '\0') return true;
    FarPtr out = start_ + entry;
    for (; *name != '\0'; ++name, out += 1) far_write_byte(out, to_upper(*name));
    far_write_byte(out, '=');
    far_copy(out + 1, to_far(value), strlen(value) + 1);
    return true;
}
