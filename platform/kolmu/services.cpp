// Takes a module's call apart and hands it to the part of the library that serves it.

#include "common/kolmu_services.h"
#include "platform/kolmu/command_line.h"
#include "platform/kolmu/console.h"
#include "platform/kolmu/executive.h"
#include "platform/kolmu/package.h"
#include "platform/kolmu/records.h"
#include "platform/kolmu/stack_check.h"
#include "platform/kolmu/syntax.h"
#include "platform/kolmu/timer.h"
#include "runtime/program.h"
#include "runtime/random.h"
#include "runtime/text.h"

extern "C" const char service_return[];

namespace {

// What lies on the module's stack at our entry point.
struct ServiceFrame {
    FarPtr return_address;
    FarPtr argv;
    uint16_t argc;
    uint16_t stack_limit;
    Service service;  // becomes the status word
    FarPtr module_return_address;
};

// Steps through the service's arguments.
class Arguments {
public:
    explicit Arguments(FarPtr first) : next_(first) {}

    template <typename T>
    T take() {
        const T value = far_read<T>(next_);
        next_ += sizeof value;
        return value;
    }

    uint8_t byte() { return take<uint16_t>(); }
    FarPtr rest() const { return next_; }

private:
    FarPtr next_;
};

// A text argument, copied into our own segment.
struct Text {
    char text[line_size];

    explicit Text(Arguments& arguments) {
        far_copy_text(to_far(text), arguments.take<FarPtr>(), sizeof text);
    }
};

// DOS loads the image into memory that may hold anything: only what the image itself carries can be trusted.
bool loaded_just_now = true;

void forget_everything() {
    clear_variables();
    read_console_settings();
    read_stack_check_setting();
}

void begin_run(const ServiceFrame& frame) {
    forget_everything();  // a resident copy serves one module after another
    seed_random_from_time();
    if (read_command_line(frame.argc, frame.argv) && load_package() && load_records()) plan_tests();
}

uint16_t next_seed() { return random_number() << 1 ^ random_number(); }

// A mistyped number must not pass for a missing one: many checks are skipped when their key is missing.
void store_number(const char* name, const char* text, FarPtr destination, size_t bytes) {
    const auto value = parse_number(text);
    const bool fits = value && (bytes == 4 || *value <= UINT16_MAX || (*text == '-' && *value >= 0xFFFF8000));
    if (fits) {
        far_copy(destination, to_far(&*value), bytes);
    } else {
        abort_run("%s: \"%s\" is not a %u-bit number", name, text, bytes * 8);
    }
}

bool switch_number(Arguments& arguments, size_t bytes) {
    const Text name(arguments);
    const char* value = switch_value(name.text);
    if (value && *value != '\0') store_number(name.text, value, arguments.take<FarPtr>(), bytes);
    return value;
}

bool switch_string(Arguments& arguments) {
    const char* value = switch_value(Text(arguments).text);
    if (value) far_copy_text(arguments.take<FarPtr>(), to_far(value), switch_text_size);
    return value;
}

bool param_number(Arguments& arguments, size_t bytes) {
    Text key(arguments);
    const char* value = find_parameter(trim(key.text));
    if (value) store_number(key.text, value, arguments.take<FarPtr>(), bytes);
    return value;
}

bool param_string(Arguments& arguments) {
    const char* value = find_parameter(trim(Text(arguments).text));
    const FarPtr destination = arguments.take<FarPtr>();
    if (value) far_copy_text(destination, to_far(value), arguments.take<uint16_t>());
    return value;
}

void write_string(Arguments& arguments) {
    const Text file(arguments);
    Text key(arguments);
    write_record(file.text, trim(key.text), Text(arguments).text);
}

void write_number(Arguments& arguments, size_t bytes) {
    const Text file(arguments);
    Text key(arguments);
    const uint32_t value = bytes == 4 ? arguments.take<uint32_t>() : arguments.take<uint16_t>();
    const char* format = arguments.take<Radix>() == Radix::hex ? "0x%lX" : "%lu";
    write_record(file.text, trim(key.text), ShortText(format, value));
}

void report_result(Arguments& arguments) {
    const TestResult result = arguments.byte();
    show_result(arguments.byte(), result);
}

// Every level is shown: the modules themselves hold back what is only for verbose runs.
void print(Arguments& arguments) {
    arguments.byte();
    const FarPtr format = arguments.take<FarPtr>();
    print_for_module(format, arguments.rest());
}

void read_input(Arguments& arguments) {
    const FarPtr answer = arguments.take<FarPtr>();
    const uint16_t maximum = arguments.take<uint16_t>();
    const bool restricted = static_cast<bool>(far_read_pointer(arguments.rest()));
    read_answer(answer, maximum, restricted ? Text(arguments).text : nullptr);
}

void set_timeout(Arguments& arguments) {
    const double seconds = arguments.take<double>();
    arm_timer(seconds, arguments.take<FarPtr>());
}

void break_notice() {
    stop_timing();
    print_line("Stopped by Ctrl-Break");
}

uint16_t serve(const ServiceFrame& frame, Arguments arguments) {
    switch (frame.service) {
        case Service::registration: begin_run(frame); break;
        case Service::next_test: return next_test();
        case Service::report_result: report_result(arguments); break;
        case Service::report_error: note_error(arguments.byte()); break;
        case Service::drop_test:
        case Service::drop_test2: drop_test(arguments.byte()); break;
        case Service::print: print(arguments); break;
        case Service::read_input: read_input(arguments); break;
        case Service::break_notice: break_notice(); break;
        case Service::get_seed: return next_seed();
        case Service::delay: wait_ticks(arguments.take<uint16_t>()); break;
        case Service::set_timeout: set_timeout(arguments); break;
        case Service::get_verbose: far_write_byte(arguments.take<FarPtr>(), verbose_level()); break;
        case Service::switch_int: return switch_number(arguments, 2);
        case Service::switch_long: return switch_number(arguments, 4);
        case Service::switch_string: return switch_string(arguments);
        case Service::param_int: return param_number(arguments, 2);
        case Service::param_long: return param_number(arguments, 4);
        case Service::param_string: return param_string(arguments);
        case Service::write_int: write_number(arguments, 2); break;
        case Service::write_long: write_number(arguments, 4); break;
        case Service::write_string: write_string(arguments); break;
        case Service::new_instance: start_next_instance(); break;
        default: abort_run("service %02Xh is reserved", frame.service);
    }
    return 0;
}

}  // namespace

extern "C" FarPtr serve_call(FarPtr entry_frame) {
    if (loaded_just_now) forget_everything();
    loaded_just_now = false;
    const FarPtr frame = caller_stack(entry_frame);
    const ServiceFrame call = far_read<ServiceFrame>(frame);
    const bool has_room = caller_stack_has_room(frame, call.stack_limit, static_cast<uint16_t>(call.service));
    const uint16_t result = has_room ? serve(call, Arguments(frame + sizeof(ServiceFrame))) : 0;
    far_write_word(entry_frame + offsetof(EntryFrame, eax), result);
    far_write_word(entry_frame + offsetof(EntryFrame, edx), 0);
    far_write_word(frame + offsetof(ServiceFrame, service), take_status());
    return code_to_far(service_return);
}
