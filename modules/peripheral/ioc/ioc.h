// The IOC card of the MORQ test fixture, reached through a memory window with a one-byte command mailbox.
// Every routine that returns a bool sets `ioc_last_error`, and returns true when that is IocError::none.
#pragma once

#include <stdint.h>

#include <span>

enum class IocError : uint8_t {
    none,
    card_not_found,
    adc_not_enabled,
    adc_not_disabled,
    led_count_not_enabled,
    led_count_not_disabled,
    adc_channel_not_set,
    adc_rate_not_set,
    bad_adc_rate,
    bad_adc_channel,
    adc_timeout,
    led_count_timeout,
    manufacturing_mode_not_enabled,
    manufacturing_mode_not_disabled,
    bad_card_address,
    send_command_failure,
    command_ack_failure,
    not_implemented,
};

extern IocError ioc_last_error;

// "IOC: " and the code's text, which ends the line.
constexpr size_t ioc_error_text_size = 48;
void ioc_error_text(std::span<char> buffer, IocError code);

// Looks for the window in the adapter ROM area, once. All the routines below need it.
bool ioc_find_card();

enum class IocCommand : uint8_t {
    led_counter_on = 0x81,
    led_counter_off = 0x82,
    read_led_count = 0x83,
    read_status_inputs = 0x84,
    select_adc_channel = 0x85,
    set_adc_rate = 0x86,
    read_adc_sample = 0x87,
    read_adc_samples = 0x88,
    manufacturing_mode_on = 0x89,
    manufacturing_mode_off = 0x8A,
    inject_byte = 0x8B,
    inject_two_bytes = 0x8C,
    first_signal = 0x8D,
    second_signal = 0x8E,
    send_packet = 0x90,
};

// Gives the mailbox about a second to fall idle. It leaves `ioc_last_error` alone.
bool ioc_wait_ready();

// Hands the card a command and waits until it is done.
bool ioc_send_command(IocCommand command, std::span<const uint8_t> data = {});

// Switching the counter on starts it from 0.
bool ioc_set_led_counter(bool on);
bool ioc_read_led_count(uint8_t& count);

// True for each input that is active.
bool ioc_read_status_inputs(bool (&active)[4]);

// Channels 1 to 16; samples a second.
bool ioc_select_adc_channel(uint8_t channel);
bool ioc_set_adc_rate(uint16_t rate);

// Converted samples are in millivolts; raw ones are the card's words.
constexpr size_t ioc_sample_count = 512;
using IocSamples = int16_t[ioc_sample_count];
bool ioc_read_adc_sample(int16_t& millivolts);
bool ioc_read_adc_samples(IocSamples& samples, bool converted);

bool ioc_set_manufacturing_mode(bool on);

// Bytes that the fixture feeds into the board, and two commands without data.
bool ioc_inject_byte(uint8_t value);
bool ioc_inject_two_bytes(uint8_t first, uint8_t second);
inline bool ioc_send_first_signal() { return ioc_send_command(IocCommand::first_signal); }
inline bool ioc_send_second_signal() { return ioc_send_command(IocCommand::second_signal); }

// Two switches and two values of nine bits, whose signs travel in the packet's flags.
bool ioc_send_packet(bool first_switch, bool second_switch, int16_t first_value, int16_t second_value);

// What the card tells about itself without a command.
struct IocIdentity {
    char identification[9];
    uint16_t number;
    char description[17];
    bool flag;
};
bool ioc_read_identity(IocIdentity& identity);

// The window's plain byte registers, by their offsets.
enum class IocRegister : uint16_t {
    general = 0x080,
    bank0 = 0x420,
    bank1 = 0x421,
    bank2 = 0x422,
    bank3 = 0x423,
    first_latch = 0x424,
    second_latch = 0x428,
    adc_multiplexer = 0x42C,
};
bool ioc_read_register(IocRegister which, uint8_t& value);
bool ioc_write_register(IocRegister which, uint8_t value);

struct IocSerialFormat {
    enum class Parity : uint8_t { none = 0x00, odd = 0x08, even = 0x18 };

    uint32_t baud_rate;
    uint8_t data_bits;  // 5 to 8
    bool two_stop_bits;
    Parity parity;
};

// Serial ports 0 to 3. Another port, or a rate that has no divisor, is IocError::bad_card_address.
bool ioc_set_up_serial_port(uint8_t port, const IocSerialFormat& format);

// Entry points that the card has no service for: all fail with IocError::not_implemented.
bool ioc_spare_service1();
bool ioc_spare_service2();
bool ioc_spare_service3();
bool ioc_spare_service4();
bool ioc_spare_service5();
