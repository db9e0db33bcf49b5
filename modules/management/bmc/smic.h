// The SMIC interface: the three ports through which the host talks to the BMC, one byte at a time.
// It is polled, and must not be entered from an interrupt handler.
#pragma once

#include <stdint.h>

#include <span>

using Bytes = std::span<const uint8_t>;

// How a module drives the interface.
struct SmicRules {
    // The limit of every wait but the one for a received byte.
    uint16_t timeout_ms = 1000;
    // Makes every pause on the road to the controllers: wait_ms or delay_refresh.
    void (*pause)(uint32_t milliseconds);
    // Starts an exchange by writing the flags back with the busy bit, not by writing the bit alone.
    bool preserves_flags = false;
    // Collects the BMC's answer to a request that it forward a frame.
    bool reads_forward_answer = false;
    // smic_read_message leaves the answer's command byte in front of the message and prints no heading.
    bool keeps_command_byte = false;
    // bmc_command takes one byte of the answer to "read event byte", not the whole message.
    bool reads_event_byte_alone = true;
    // How often bmc_command tries.
    uint8_t command_tries;
};

// Each module defines this.
extern const SmicRules smic_rules;

// "/VV": traces every exchange.
extern bool trace_on;

// A TORVEK interface, unlike a RAVLUX, wants a channel number and puts a completion code in every answer.
extern bool torvek_mode;
extern uint8_t bmc_completion_code;

// SMS carries the frames to and from the I2C bus, SMM the commands to the BMC itself and its event messages.
// The values are the streams' first control codes.
enum class SmicStream : uint8_t { sms = 0x40, smm = 0x60 };

// The BMC's commands for its message flags, and the one that puts a frame on the I2C bus.
constexpr uint8_t bmc_clear_message_flags = 0x30;
constexpr uint8_t bmc_get_message_flags = 0x31;
constexpr uint8_t bmc_forward_frame = 0x50;

struct SmicMessage {
    uint8_t bytes[17];
    size_t length = 0;

    Bytes view() const { return {bytes, length}; }
};

// The start-up of every module on this road: `verbose`, `trace_on`, the title and the module's name.
void read_management_settings();

// True when nothing clears the busy bit.
bool smic_bmc_absent();

// False when the control buffer does not become ready within the time limit.
bool smic_wait_cbuf_ready();

// Asks for the stream's status, which also ends a transfer that was left open.
bool smic_stream_ready(SmicStream stream);

// Writes a command for the BMC itself. Only the stream's status afterwards tells whether it arrived.
void smic_write_command(uint8_t command, Bytes data = {});

// Both read the answer to that command, without its header: 1 to `most` bytes, or all that fits.
bool smic_smm_read_bytes(SmicMessage& answer, size_t most);
bool smic_smm_read(SmicMessage& answer);

// Has the BMC send at most 14 bytes of `frame` to an I2C address. Only a TORVEK has channels.
bool smic_send_i2c(uint8_t address, Bytes frame, uint8_t channel = 0);

// Whether a controller's reply waits in the BMC: now, or within the time limit.
bool smic_sms_ready();
bool smic_wait_sms_ready();

// Fetches the next reply (SMS) or event message (SMM). An overlong one is cut to 16 bytes.
bool smic_read_message(SmicStream stream, SmicMessage& message);

// Clears the BMC's message flags except the one that announces a reply.
void smic_clear_old_flags();
