#include "platform/kolmu/console.h"

#include "runtime/dos.h"
#include "runtime/file.h"
#include "runtime/program.h"
#include "runtime/text.h"

namespace {

// Other versions of the library leave the buffer as it was on an empty line; this one does so when the
// environment says KOLMU_EMPTY_LINE=KEEP, so that modules can be tried against that.
bool keeps_buffer;

constexpr uint16_t abort_status = 0xFF;
constexpr char end_of_input = 0x1A;

uint16_t status;

// Also behind a progress line's carriage return: in a redirected output that starts no line.
bool line_begun;

void put_tracked(void* writer, char character) {
    line_begun = character != '\n';
    static_cast<TextWriter*>(writer)->put(character);
}

void print_own_line(const char* prefix, const char* format, va_list arguments) {
    TextWriter writer(File::standard_output());
    if (line_begun) writer.put('\n');
    writer.put(prefix);
    format_to_sink(writer.sink(), format, arguments);
    put_tracked(&writer, '\n');
    writer.flush();
}

// Byte by byte, so that the next program of a batch finds the rest of a redirected input.
bool read_line(std::span<char> line) {
    const File input = File::standard_input();
    size_t length = 0;
    for (char character = '\0'; character != '\n';) {
        if (input.read(&character, 1) != 1 || character == end_of_input) {
            if (length == 0) return false;
            break;
        }
        if (character != '\r' && character != '\n' && length + 1 < line.size()) line[length++] = character;
    }
    line[length] = '\0';
    if (!input.is_device()) File::standard_output().print("%s\n", line.data());
    line_begun = false;
    return true;
}

bool is_acceptable(const char* line, uint16_t maximum, const char* allowed) {
    if (!allowed) return maximum <= 1 || strlen(line) <= maximum;  // "press a key" takes anything
    for (const char* at = line; *at != '\0'; ++at) {
        if (!find_character(allowed, *at)) return false;
    }
    return true;
}

}  // namespace

void print_for_module(FarPtr format, FarPtr arguments) {
    TextWriter writer(File::standard_output());
    format_frame({put_tracked, &writer}, format, arguments);
    writer.flush();
}

void print_line(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    print_own_line("", format, arguments);
    va_end(arguments);
}

bool abort_run(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    print_own_line("kolmu: ", format, arguments);
    va_end(arguments);
    status = abort_status;
    return false;
}

uint16_t take_status() {
    const uint16_t taken = status;
    status = 0;
    return taken;
}

// The library has no program prefix of its own, so it looks in the environment of the module that runs.
bool module_environment_has(const char* assignment) {
    Registers registers(dos_get_psp);
    call_dos(registers);
    constexpr uint16_t environment_limit = 0x8000;
    FarPtr entry(far_read_word({registers.bx, psp_environment}), 0);
    while (entry.offset < environment_limit && far_read_byte(entry) != 0) {
        char variable[80];
        if (far_copy_text(to_far(variable), entry, sizeof variable) &&
            same_text_ignoring_case(variable, assignment))
            return true;
        while (entry.offset < environment_limit && far_read_byte(entry) != 0) entry += 1;
        entry += 1;
    }
    return false;
}

void read_console_settings() { keeps_buffer = module_environment_has("KOLMU_EMPTY_LINE=KEEP"); }

void read_answer(FarPtr answer, uint16_t maximum, const char* allowed) {
    char line[130];
    while (read_line(line)) {
        if (is_acceptable(line, maximum, allowed)) {
            if (line[0] != '\0' || !keeps_buffer) far_copy_text(answer, to_far(line), maximum + 1);
            return;
        }
        if (allowed) {
            print_line("Please answer with one of %s.", allowed);
        } else {
            print_line("Please answer with at most %u characters.", maximum);
        }
    }
    abort_run("the operator's input has ended");
}
