// An expanded-memory manager that CONFIG.SYS loads: a character driver named "EMMXXXX0" behind interrupt 67h,
// which runs DOS in virtual-8086 mode. There the first descriptor-table load or write to a control register
// traps to the manager, and it stops the machine on its exception screen, which waits for a key.
#pragma once

#include "sim/machine/board.h"

namespace sim {

class MemoryManager : public Device {
public:
    explicit MemoryManager(Board& board);

    // Loads the driver, as at boot: interrupt 67h's vector then points into the segment that holds its
    // header. It also sets `virtual_8086`. Load before the first run: processors that outlast a run keep
    // their mode.
    void load();

    // What the status function (AH = 40h) answers in AH: 00h while the manager works, 80h after an internal
    // fault.
    uint8_t status = 0x00;

    // DOS runs in virtual-8086 mode under a monitor. Without load() this is a monitor that offers no
    // expanded memory, such as a multitasker.
    bool virtual_8086 = false;

private:
    void serve(Call& call);
    void exception_screen(uint8_t exception, const std::string& where);

    Board& board_;
    bool loaded_ = false;
};

}  // namespace sim
