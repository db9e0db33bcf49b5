/*
 * Serves the set-up program's private calls on interrupt 15h, chosen by the whole of AX. The
 * handler turns a true result from serve into AH = 0 with carry clear, and declines the call
 * otherwise. Drive table and areas are copied by transfer in either direction, while load_defaults
 * resets CMOS and the ESCD store held by other devices.
 */
#include "sim/bios/setup_services.h"

#include "build_settings.h"

namespace sim {
namespace {

constexpr uint32_t guard_byte = 0x412;

// The size of `kept` sets the length both ways, so a write leaves it unchanged.
void transfer(Memory& memory, uint32_t buffer, std::vector<uint8_t>& kept, bool writing) {
    if (writing) {
        kept = memory.read_bytes(buffer, kept.size());
    } else {
        memory.write_bytes(buffer, kept);
    }
}

}  // namespace

SetupServices::SetupServices(Board& board)
    : memory_(board.memory), cmos_(board.get<Cmos>()), escd_(board.get<EscdService>()) {
    board.firmware.serve_interrupt(0x15, [this](Call& call) {
        if (refuses || !serve(call)) return false;
        call.ah = 0;
        call.set_carry(false);
        return true;
    });
}

bool SetupServices::serve(Call& call) {
    switch (call.ax) {
        case 0xDA04:
            // CL = 0 reads and CL = 1 writes; a write must also name the current drive type in DH.
            if (call.dl != 0 || call.cl > 1 || (call.cl == 1 && call.dh != drive_type)) return false;
            transfer(memory_, call.es_si(), drive_table, call.cl == 1);
            call.dh = drive_type;
            return true;
        case 0xDA07:
            if (call.cl != 1) return false;
            memory_.write_bytes(call.es_di() + 20, ethernet_address);
            return true;
        case 0xDA20:
            // Checks the number before areas[] is used, which would otherwise create an empty
            // area.
            if (!areas.contains(call.bh) || (call.bl != 0x85 && call.bl != 0x86)) return false;
            transfer(memory_, call.es_di(), areas[call.bh], call.bl == 0x86);
            return true;
        case 0xDA29: return load_defaults(call);
        default: return false;
    }
}

bool SetupServices::load_defaults(Call& call) {
    constexpr size_t work_bytes = 8192, first_setting = 0x10;
    // The guards come before the first write, so a refused call changes nothing. The buffer must
    // be aligned to 4 bytes.
    if (call.ebx != settings::defaults_guard_ebx || call.edx != settings::defaults_guard_edx ||
        memory_.read8(guard_byte) != settings::defaults_guard_byte || call.es_di() % 4 != 0)
        return false;
    // Overwrites 8 KiB at ES:DI even if neither CL nor CH asks for a reset, so the caller must own
    // that much.
    memory_.write_bytes(call.es_di(), Bytes(work_bytes, 0xCC));
    if (call.cl == 1)
        std::copy(cmos_defaults_.begin() + first_setting, cmos_defaults_.end(), &cmos_.bytes[first_setting]);
    // An empty list still yields a well-formed store, with no boards in it.
    if (call.ch == 1) escd_.configure({});
    return true;
}

void SetupServices::record_state(MachineState& state) const {
    state["BIOS guard byte"] = memory_.read8(guard_byte);
}

}  // namespace sim
