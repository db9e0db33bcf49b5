// What the chipset programs' tests share.
#pragma once

#include "sim/devices/chipset_chip.h"
#include "tests/support/fixture.h"

class ChipsetTest : public ProgramTest {
protected:
    using ProgramTest::ProgramTest;

    enum PciCall : uint8_t {
        read_byte = 0x08,
        read_word = 0x09,
        read_dword = 0x0A,
        write_byte = 0x0B,
        write_dword = 0x0D
    };

    // From now on that PCI BIOS call fails with 87h on one register.
    void fail_pci_call(PciCall function, const sim::PciFunction& chip, uint8_t offset) {
        pc.pci_bios.fault = [=, location = chip.address.location()](const sim::Call& call) -> uint8_t {
            return call.al == function && call.bx == location && call.di == offset
                       ? sim::PciBios::bad_register
                       : 0;
        };
    }

    void refuse_dos_blocks_of(uint32_t bytes) {
        constexpr uint8_t allocate = 0x48, insufficient_memory = 8;
        pc.firmware.serve_interrupt(0x21, [=](sim::Call& call) {
            if (call.ah != allocate || call.bx != bytes / 16) return false;
            call.ax = insufficient_memory;
            call.set_carry(true);
            return true;
        });
    }

    // Fills DRAM with data that a test must not lose, and gives a check that it is still there.
    std::function<bool()> fill_dram(uint32_t address, uint32_t bytes) {
        const auto cells = pc.memory.cells().subspan(address, bytes);
        for (uint32_t i = 0; i < bytes; ++i) cells[i] = i % 239;
        return [cells, before = std::vector(cells.begin(), cells.end())] {
            return std::ranges::equal(cells, before);
        };
    }

    std::optional<std::string> shown(const std::string& label) const {
        return drive.record(label, "display.cfg");
    }
};
