// A copy of one DMI structure. The BIOS's data may be damaged: nothing is read beyond the copy.
#pragma once

#include "common/pnp_bios.h"
#include "utilities/dmiset/messages.h"

struct DmiHeader {
    uint8_t type;
    uint8_t length;  // of the fields; the strings follow them
    uint16_t handle;
};

// The fields of the event log's structure.
enum LogField : uint8_t {
    log_length_field = 0x04,
    log_header_start_field = 0x06,
    log_data_start_field = 0x08,
    log_access_method_field = 0x0A,
    log_status_field = 0x0B,
    log_change_token_field = 0x0C,
    log_address_field = 0x10,  // its low word is the GPNV handle
};

struct DmiText {
    char text[256];
};

// Every routine that returns a bool has reported its failure.
class DmiStructure {
public:
    // Asks the BIOS about its structures and gets a buffer for the largest.
    bool open();
    const DmiInfo& dmi() const { return dmi_; }

    // Reads that structure and replaces `handle` with the next one.
    bool read(uint16_t& handle);

    // Reads the first structure of that type.
    bool find(uint8_t type, Error when_missing = Error::no_such_structure);

    DmiHeader header() const { return {raw(0), raw(1), static_cast<uint16_t>(raw(3) << 8 | raw(2))}; }

    // A field that the structure does not have reads as 0.
    uint8_t byte(uint8_t offset) const { return offset < raw(1) ? raw(offset) : 0; }
    uint16_t word(uint8_t offset) const { return byte(offset + 1) << 8 | byte(offset); }
    uint32_t dword(uint8_t offset) const { return uint32_t{word(offset + 2)} << 16 | word(offset); }

    // The string whose number stands in that field; empty for 0 and for a number beyond the last string.
    DmiText dmi_string(uint8_t offset) const;

private:
    uint8_t raw(uint32_t offset) const;

    DmiInfo dmi_;
    std::optional<FarBuffer> buffer_;
    uint16_t reads_ = 0;
};

// Gets `bytes` for `block`, or reports that it cannot.
bool allocate(std::optional<FarBuffer>& block, uint16_t bytes);
