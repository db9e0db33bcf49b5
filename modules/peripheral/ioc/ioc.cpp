/*
 * Operates the fixture card through its memory window. Some calls read or write window bytes
 * directly; the others use the mailbox, where ioc_send_command waits for idle, places the data,
 * writes the command byte and waits again. ioc_find_card has to succeed first, since it sets the
 * window pointer that the card accesses build on. Outcomes pass through require into
 * ioc_last_error, so in a chain of checks the last one made decides what is left there. Some
 * setters also read the window back to see whether the card has followed.
 */
#include "modules/peripheral/ioc/ioc.h"

#include "build_settings.h"
#include "runtime/clock.h"
#include "runtime/far.h"
#include "runtime/format.h"
#include "runtime/text.h"

IocError ioc_last_error;

namespace {

constexpr uint16_t first_segment = 0xC000;
constexpr uint16_t end_segment = 0xE000;

// Offsets in the window.
constexpr uint16_t identification_text = 0x00;
constexpr uint16_t signature_text = 0x09;
constexpr uint16_t number_text = 0x0C;
constexpr uint16_t description_text = 0x10;
constexpr uint16_t adc_channel_echo = 0x31;
constexpr uint16_t led_counter_enabled = 0x34;
constexpr uint16_t inverted_flag = 0x36;
constexpr uint16_t mailbox_command = 0x40;
constexpr uint16_t mailbox_data = 0x41;
constexpr uint16_t sample_buffer = 0x200;
constexpr uint16_t serial_blocks = 0x400;

constexpr uint8_t mailbox_busy = 0x80;
constexpr int mailbox_polls = 10;
constexpr uint32_t mailbox_poll_ms = 100;

constexpr uint8_t adc_direct_channels = 8;
constexpr uint8_t adc_channels = 16;
constexpr uint8_t adc_channel_flags = 0x05;

constexpr uint8_t serial_ports = 4;
constexpr uint16_t serial_block_size = 8;
constexpr uint32_t serial_clock = 230400;
constexpr uint16_t serial_divisor_low = 0;
constexpr uint16_t serial_divisor_high = 1;
constexpr uint16_t serial_line_control = 3;
constexpr uint8_t line_divisor_latch = 0x80;
constexpr uint8_t line_two_stop_bits = 0x04;

// Indexed by the value of IocError, so the order must match the enumeration.
constexpr const char* error_texts[] = {
    "no error\n",
    "card not found.\n",
    "adc not enabled.\n",
    "adc not disabled.\n",
    "led count not enabled.\n",
    "led count not disabled.\n",
    "adc channel not set.\n",
    "adc rate not set.\n",
    "bad adc rate.\n",
    "bad adc channel.\n",
    "adc timouut.\n",
    "led count timeout.\n",
    "manufacturing mode not enabled.\n",
    "manufacturing mode not disabled.\n",
    "bad card address.\n",
    "send command failure.\n",
    "command ack failure.\n",
    "function not implemented.\n",
};

// Null until the card is found.
FarPtr window;

// Success resets the error to none, so an earlier failure does not linger. The condition is handed
// back so that checks can be chained: the first failure ends the chain and its code stays.
bool require(bool condition, IocError error) {
    ioc_last_error = condition ? IocError::none : error;
    return condition;
}

bool require_card() { return require(static_cast<bool>(window), IocError::card_not_found); }

uint8_t read_window(uint16_t offset) { return far_read_byte(window + offset); }
void write_window(uint16_t offset, uint8_t value) { far_write_byte(window + offset, value); }

// The window's texts fill their fields and have no terminator.
void read_text(uint16_t offset, std::span<char> text) {
    far_copy_text(to_far(text.data()), window + offset, text.size());
}

bool send_bytes(IocCommand command, std::initializer_list<uint8_t> data) {
    return ioc_send_command(command, data);
}

// The answer arrives in the byte where a command's data would go, so it must be read before the
// next command is sent. On failure `reply` is left untouched.
bool request_byte(IocCommand command, uint8_t& reply) {
    if (!ioc_send_command(command)) return false;
    reply = read_window(mailbox_data);
    return true;
}

int16_t to_millivolts(uint8_t sample) {
    const int32_t microvolts = static_cast<int8_t>(sample) * settings::ioc_adc_step_microvolts;
    // Division cuts toward zero, so half a millivolt is first added away from zero: 1500
    // microvolts give 2, -1500 give -2 and -1499 give -1.
    return (microvolts + (microvolts < 0 ? -500 : 500)) / 1000;
}

bool not_implemented() { return require(false, IocError::not_implemented); }

}  // namespace

void ioc_error_text(std::span<char> buffer, IocError code) {
    const auto index = static_cast<size_t>(code);
    format_text(buffer, "IOC: %s", index < std::size(error_texts) ? error_texts[index] : "unknown error\n");
}

// From the top down: of several matches the highest is the window.
bool ioc_find_card() {
    // Tries 0xDFFF down to 0xC000, 16 bytes apart. A window found earlier ends the loop before it
    // starts, so a repeated call just reports success again.
    for (uint16_t segment = end_segment - 1; !window && segment >= first_segment; --segment) {
        if (far_equal({segment, signature_text}, to_far("IOC"), 3)) window = {segment, 0};
    }
    return require_card();
}

// Relies on the window being set, which ioc_send_command checks before it calls this.
bool ioc_wait_ready() {
    for (int poll = 0; poll < mailbox_polls; ++poll) {
        if (!(read_window(mailbox_command) & mailbox_busy)) return true;
        wait_ms(mailbox_poll_ms);
    }
    return false;
}

bool ioc_send_command(IocCommand command, std::span<const uint8_t> data) {
    // A mailbox still busy with an earlier command gives send_command_failure, and nothing is
    // written to it.
    if (!require_card() || !require(ioc_wait_ready(), IocError::send_command_failure)) return false;
    // The data goes in before the command byte that hands it over. The command codes all contain
    // 0x80, the bit that mailbox_busy tests, so writing one also marks the mailbox busy until the
    // card clears it. With a code lacking that bit, the wait below could end at once.
    far_copy(window + mailbox_data, to_far(data.data()), data.size());
    write_window(mailbox_command, static_cast<uint8_t>(command));
    return require(ioc_wait_ready(), IocError::command_ack_failure);
}

bool ioc_set_led_counter(bool on) {
    // An acknowledged command is not enough: the card's own flag must agree, and any nonzero value
    // counts as on.
    return ioc_send_command(on ? IocCommand::led_counter_on : IocCommand::led_counter_off) &&
           require((read_window(led_counter_enabled) != 0) == on,
                   on ? IocError::led_count_not_enabled : IocError::led_count_not_disabled);
}

bool ioc_read_led_count(uint8_t& count) { return request_byte(IocCommand::read_led_count, count); }

bool ioc_read_status_inputs(bool (&active)[4]) {
    uint8_t levels;
    if (!request_byte(IocCommand::read_status_inputs, levels)) return false;
    // The inputs are active low: levels of 0x0A, with bits 1 and 3 high, make active[0] and
    // active[2] true.
    for (size_t i = 0; i < std::size(active); ++i) active[i] = !(levels >> i & 1);
    return true;
}

// The upper eight channels share the converter's first input through a multiplexer.
bool ioc_select_adc_channel(uint8_t channel) {
    if (!require(channel >= 1 && channel <= adc_channels, IocError::bad_adc_channel)) return false;
    // Channel 3 becomes input 2, with the selector 2 << 3 | 5 = 0x15. Channel 11 becomes input 10,
    // so the multiplexer gets 2 and the converter is set to input 0, with the selector 0x05.
    uint8_t input = channel - 1;
    if (input >= adc_direct_channels) {
        if (!ioc_write_register(IocRegister::adc_multiplexer, input - adc_direct_channels)) return false;
        input = 0;
    }
    const uint8_t selector = input << 3 | adc_channel_flags;
    return send_bytes(IocCommand::select_adc_channel, {selector}) &&
           require(read_window(adc_channel_echo) == selector, IocError::adc_channel_not_set);
}

// The card's timer counts up from this value to its overflow.
bool ioc_set_adc_rate(uint16_t rate) {
    if (!require(rate != 0, IocError::bad_adc_rate)) return false;
    // The negative difference wraps to 16 bits: a quotient of 1000 gives 8 - 1000 = -992, which is
    // 0xFC20 and goes out high byte first as 0xFC, 0x20.
    const uint16_t reload = 8 - settings::ioc_adc_clock_khz * 1000 / rate;
    return send_bytes(IocCommand::set_adc_rate, {uint8_t(reload >> 8), uint8_t(reload)});
}

bool ioc_read_adc_sample(int16_t& millivolts) {
    uint8_t sample;
    if (!request_byte(IocCommand::read_adc_sample, sample)) return false;
    millivolts = to_millivolts(sample);
    return true;
}

bool ioc_read_adc_samples(IocSamples& samples, bool converted) {
    if (!ioc_send_command(IocCommand::read_adc_samples)) return false;
    far_copy(to_far(samples), window + sample_buffer, sizeof samples);
    if (converted) {
        // Converts in place. to_millivolts takes a uint8_t, so only the low byte of each word
        // counts, read as a signed number: 0x00FF is -1 step.
        for (int16_t& sample : samples) sample = to_millivolts(sample);
    }
    return true;
}

bool ioc_set_manufacturing_mode(bool on) {
    IocIdentity identity;
    // The mode shows in the card's identification text, so the identity is read after the command.
    // Switching off has worked when the text is no longer the manufacturing one.
    return ioc_send_command(on ? IocCommand::manufacturing_mode_on : IocCommand::manufacturing_mode_off) &&
           ioc_read_identity(identity) &&
           require(same_text(identity.identification, settings::ioc_manufacturing_text) == on,
                   on ? IocError::manufacturing_mode_not_enabled : IocError::manufacturing_mode_not_disabled);
}

bool ioc_inject_byte(uint8_t value) { return send_bytes(IocCommand::inject_byte, {value}); }

bool ioc_inject_two_bytes(uint8_t first, uint8_t second) {
    return send_bytes(IocCommand::inject_two_bytes, {first, second});
}

bool ioc_send_packet(bool first_switch, bool second_switch, int16_t first_value, int16_t second_value) {
    constexpr uint8_t always_set = 0x08;
    // Only the low byte of each value travels as data, and its sign goes here, which limits the
    // values to -256 to 255. With just the first switch on and the values -3 and 5, the flags are
    // 0x01 | 0x08 | 0x10 = 0x19 and the bytes 0xFD and 0x05.
    const uint8_t flags =
        first_switch | second_switch << 2 | always_set | (first_value < 0) << 4 | (second_value < 0) << 5;
    return send_bytes(IocCommand::send_packet, {flags, uint8_t(first_value), uint8_t(second_value)});
}

bool ioc_read_identity(IocIdentity& identity) {
    if (!require_card()) return false;
    // Four characters, from 0x0C up to 0x10, and one byte for the terminator.
    char number[description_text - number_text + 1];
    read_text(identification_text, identity.identification);
    read_text(number_text, number);
    read_text(description_text, identity.description);
    const char* digits = trim(number);
    // A text that is not a number gives 0 and does not fail the call.
    identity.number = scan_digits(digits, 10).value_or(0);
    identity.flag = read_window(inverted_flag) == 0;
    return true;
}

bool ioc_read_register(IocRegister which, uint8_t& value) {
    if (!require_card()) return false;
    value = read_window(static_cast<uint16_t>(which));
    return true;
}

// A plain store without mailbox or read-back: true says only that the card had been found.
bool ioc_write_register(IocRegister which, uint8_t value) {
    if (!require_card()) return false;
    write_window(static_cast<uint16_t>(which), value);
    return true;
}

bool ioc_set_up_serial_port(uint8_t port, const IocSerialFormat& format) {
    // A rate of 0 is kept from the division. 9600 baud gives 230400 / 9600 = 24; a rate above
    // 230400 gives 0 and one below 4 exceeds 16 bits, so both are refused.
    const uint32_t divisor = format.baud_rate == 0 ? 0 : serial_clock / format.baud_rate;
    if (!require_card() ||
        !require(port < serial_ports && divisor != 0 && divisor <= UINT16_MAX, IocError::bad_card_address))
        return false;
    const uint16_t block = serial_blocks + port * serial_block_size;
    // While the latch bit is set, the first two registers of the block take the divisor. The write
    // of the format clears the bit again, so it has to come last.
    write_window(block + serial_line_control, line_divisor_latch);
    write_window(block + serial_divisor_low, divisor);
    write_window(block + serial_divisor_high, divisor >> 8);
    // Eight data bits, two stop bits and even parity make 3 | 0x04 | 0x18 = 0x1F. Data bits of 5
    // to 8 fit the lowest two bits as 0 to 3.
    write_window(block + serial_line_control, (format.data_bits - 5) |
                                                  (format.two_stop_bits ? line_two_stop_bits : 0) |
                                                  static_cast<uint8_t>(format.parity));
    return true;
}

bool ioc_spare_service1() { return not_implemented(); }
bool ioc_spare_service2() { return not_implemented(); }
bool ioc_spare_service3() { return not_implemented(); }
bool ioc_spare_service4() { return not_implemented(); }
bool ioc_spare_service5() { return not_implemented(); }
