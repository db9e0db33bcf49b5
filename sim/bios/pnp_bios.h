// The Plug and Play BIOS with its DMI structures, its general-purpose non-volatile (GPNV) areas and the event
// log. It has the functions that read them, and the GPNV write; a device adds others to `functions`.
#pragma once

#include "sim/machine/board.h"

namespace sim {

// The arguments of a call, taken one after another from behind the function number.
class PnpArguments {
public:
    explicit PnpArguments(const Call& call) : memory(call.memory), call_(call) {}

    uint16_t word() { return call_.word_argument((offset_ += 2) - 2); }
    uint32_t pointer() { return call_.pointer_argument((offset_ += 4) - 4); }  // as a linear address

    Memory& memory;

private:
    const Call& call_;
    int offset_ = 2;
};

struct DmiStructure {
    uint8_t type;
    uint16_t handle;
    std::vector<uint8_t> fields;  // the formatted area behind the header
    std::vector<std::string> strings;

    // What the BIOS hands out in place of the above, as a damaged table has it.
    std::optional<std::vector<uint8_t>> damaged;

    static constexpr uint8_t header_bytes = 4;

    // By the offset in the whole structure; the second is the string whose number stands there.
    uint8_t& field(uint8_t offset) { return fields.at(offset - header_bytes); }
    std::string& string_at(uint8_t offset) { return strings.at(field(offset) - 1); }

    std::vector<uint8_t> bytes() const;
};

class PnpBios : public Device {
public:
    enum Status : uint16_t {
        ok = 0x00,
        unknown_function = 0x81,
        bad_handle = 0x83,
        bad_parameter = 0x84,
        unknown_sub_function = 0x85,
        read_only = 0x8D,
    };

    static constexpr uint16_t data_segment = 0xF000;
    static constexpr uint16_t dmi_selector = 0xE800;
    static constexpr uint16_t gpnv_selector = 0xEC00;
    static constexpr uint16_t last_handle = 0xFFFF;
    static constexpr uint8_t event_log_type = 15;
    static constexpr uint16_t event_log_area = 1;
    static constexpr uint16_t event_log_data_start = 16;

    explicit PnpBios(Board& board);

    // The "$PnP" header where it lies in the ROM, for a test to damage or copy.
    std::span<uint8_t> header;

    // A function takes all its arguments but the last, the BIOS's data segment, which is then checked for it.
    using Function = std::function<uint16_t(PnpArguments&)>;
    std::map<uint16_t, Function> functions;

    // Function number to the status that it fails with.
    std::map<uint16_t, uint16_t> failures;

    // At first types 0 to 3, 15 and 4, in that order. `structure` gives the first of a type.
    uint8_t dmi_revision = 0x20;
    uint16_t largest_structure = 256;
    std::vector<DmiStructure> structures;
    DmiStructure& structure(uint8_t type);

    // By handle. A buffer must hold `gpnv_buffer_size` bytes, of which a read fills all.
    uint16_t gpnv_buffer_size = 4096;
    std::map<uint16_t, std::vector<uint8_t>> gpnv_areas;

    // Appends a record of 16 bytes, dated 14 March 1997, 09:26:53.
    void log_event(uint8_t type, uint32_t data1 = 0, uint32_t data2 = 0);
    void clear_event_log();

    // The DMI structures and the nonvolatile areas lie in flash.
    void take_nonvolatile(const Device& before) override {
        const auto& old = static_cast<const PnpBios&>(before);
        structures = old.structures;
        gpnv_areas = old.gpnv_areas;
    }

private:
    uint16_t serve(const Call& call);
    uint16_t get_dmi_information(PnpArguments& arguments);
    uint16_t get_dmi_structure(PnpArguments& arguments);
    uint16_t get_gpnv_information(PnpArguments& arguments);
    uint16_t transfer_gpnv(PnpArguments& arguments, bool writing);
};

}  // namespace sim
