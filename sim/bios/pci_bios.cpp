/*
 * Answers PCI BIOS calls, AH = B1h on interrupt 1Ah, by passing them to the simulated PciBus. The
 * handler asks the optional fault hook first, and a status other than 0 from it keeps serve from
 * running. serve handles the presence check and configuration accesses itself and leaves the
 * search by ids to find_device.
 */
#include "sim/bios/pci_bios.h"

namespace sim {
namespace {

constexpr uint8_t successful = 0x00, function_not_supported = 0x81, bad_vendor_id = 0x83,
                  device_not_found = 0x86;
constexpr uint8_t presence_check = 0x01, find_by_ids = 0x02, read_byte = 0x08, write_byte = 0x0B,
                  write_dword = 0x0D;

}  // namespace

PciBios::PciBios(Board& board) : bus_(board.get<PciBus>()) {
    board.firmware.serve_interrupt(0x1A, [this](Call& call) {
        if (!present || call.ah != 0xB1) return false;
        const uint8_t injected = fault ? fault(call) : successful;
        const uint8_t status = injected != successful ? injected : serve(call);
        call.ah = status;
        call.set_carry(status != successful);
        return true;
    });
}

uint8_t PciBios::serve(Call& call) {
    if (call.al == presence_check) {
        const auto functions = bus_.functions();
        call.al = 0x01;  // mechanism #1
        call.bx = 0x0210;
        call.cl = functions.empty() ? 0 : functions.back()->address.bus;
        call.edx = signature;
        return successful;
    }
    if (call.al == find_by_ids) return find_device(call);
    if (call.al < read_byte || call.al > write_dword) return function_not_supported;

    // Codes 08h to 0Ah read and 0Bh to 0Dh write a byte, word or dword: 0Ch gives (12 - 8) % 3 =
    // 1, so 2 bytes and mask FFFFh. The register must be a multiple of the size.
    const int size = 1 << (call.al - read_byte) % 3;
    const uint32_t mask = UINT32_MAX >> (32 - 8 * size);
    if (call.di > 0xFF || call.di % size != 0) return bad_register;
    if (call.al >= write_byte) {
        bus_.write(call.bx, call.di, size, call.ecx & mask);
    } else {
        // Narrow reads keep the rest of ECX: 12345678h becomes 123456ABh when a byte read returns
        // ABh.
        call.ecx = (call.ecx & ~mask) | (bus_.read(call.bx, call.di, size) & mask);
    }
    return successful;
}

uint8_t PciBios::find_device(Call& call) {
    if (call.dx == 0xFFFF) return bad_vendor_id;
    int index = call.si;
    for (const PciFunction* function : bus_.functions()) {
        // Register 0 holds the device id above the vendor id. The index drops only on a match, so
        // SI = 1 passes over the first match and reports the second.
        if (function->get(0x00) != (uint32_t{call.cx} << 16 | call.dx) || index-- > 0) continue;
        call.bx = function->address.location();
        return successful;
    }
    return device_not_found;
}

}  // namespace sim
