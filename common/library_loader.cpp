#include "common/library_loader.h"

#include "common/version.h"
#include "runtime/dos.h"
#include "runtime/file.h"
#include "runtime/program.h"
#include "runtime/text.h"

namespace {

constexpr uint8_t first_resident_vector = 0x60;
constexpr uint8_t last_resident_vector = 0x6F;
constexpr uint32_t overlay_bytes = 128 * 1024;

// "kolmu v" starts within an entry's first four bytes, and the major version digit follows it.
constexpr uint16_t signature_reach = 4;
constexpr uint16_t signature_length = 7;

constexpr uint16_t resident_too_old = 11;
constexpr uint16_t overlay_too_old = 12;

const char* loader_message(uint16_t code) {
    switch (code & 0x0F) {
        case 1: return "Error loading library: EXEC returned invalid function\r\n";
        case 2: return "Error loading library: file not found\r\n";
        case 3: return "Error loading library: path not found\r\n";
        case 5: return "Error loading library: file access denied\r\n";
        case 7: return "Error loading library: memory control blocks damaged\r\n";
        case 8: return "Error loading library: insuffient memory\r\n";
        case 10: return "Error loading library: bad environment\r\n";
        case resident_too_old: return "Error in library: later version of Q or Parlinex required\r\n";
        case overlay_too_old: return "Error in library: later version of kolmu.exe required\r\n";
        default: return "Error loading library: unknown error\r\n";
    }
}

// No `cleanup`, as no test has run; the exit handlers do run, or a hook made at start-up would outlive us.
[[noreturn]] void fail_loading(uint16_t code) {
    const char* message = loader_message(code);
    File::standard_error().write(message, strlen(message));
    exit_program(0xFF);
}

enum class Signature { absent, too_old, usable };

Signature check_signature(FarPtr entry) {
    const char* own = binding_version.signature;
    for (uint16_t start = 0; start < signature_reach; ++start) {
        if (far_read_byte(entry + start) != own[0]) continue;
        if (!far_equal(entry + start, to_far(own), signature_length)) break;
        const uint8_t major_digit = far_read_byte(entry + (start + signature_length));
        return major_digit < own[signature_length] ? Signature::too_old : Signature::usable;
    }
    return Signature::absent;
}

FarPtr load_overlay() {
    const FarPtr block = far_alloc(overlay_bytes);
    if (!block) fail_loading(dos_error);
    const uint16_t load_segment_and_relocation[] = {block.segment, block.segment};
    Registers registers(dos_load_overlay);
    registers.dx = near_offset("kolmu.exe");
    registers.bx = near_offset(load_segment_and_relocation);
    if (!call_dos(registers)) fail_loading(dos_error);
    if (check_signature(block) != Signature::usable) fail_loading(overlay_too_old);
    return block;
}

}  // namespace

FarPtr bind_library() {
    for (uint8_t vector = first_resident_vector; vector <= last_resident_vector; ++vector) {
        const FarPtr entry = get_vector(vector);
        const Signature signature = check_signature(entry);
        if (signature == Signature::usable) return entry;
        if (signature == Signature::too_old) fail_loading(resident_too_old);
    }
    return load_overlay();
}
