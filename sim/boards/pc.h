// What every board has: a PC with DOS and an XMS driver, and no card in any slot.
#pragma once

#include "sim/bios/cache_service.h"
#include "sim/bios/pci_bios.h"
#include "sim/devices/keyboard_controller.h"
#include "sim/devices/system_control.h"
#include "sim/dos/dos.h"
#include "sim/dos/memory_manager.h"
#include "sim/dos/xms_driver.h"

namespace sim {

struct Pc : Board {
    explicit Pc(const std::filesystem::path& drive_c) { dos.files.drives['C'] = drive_c; }

    Console& console = add<Console>();
    Pic& pic = add<Pic>();
    Pit& pit = add<Pit>();
    Cmos& cmos = add<Cmos>();
    SystemControl& system_control = add<SystemControl>();
    KeyboardController& keyboard_controller = add<KeyboardController>();
    PciBus& pci_bus = add<PciBus>();
    SystemBios& bios = add<SystemBios>();
    PciBios& pci_bios = add<PciBios>();
    CacheService& cache = add<CacheService>();
    Dos& dos = add<Dos>();
    XmsDriver& xms = add<XmsDriver>();
    MemoryManager& memory_manager = add<MemoryManager>();

    void set_memory_size(uint32_t bytes) {
        memory.set_size(bytes);
        cmos.store_memory_size(bytes);
    }

    uint8_t run(const std::filesystem::path& program, const std::string& arguments) {
        return dos.run(program, arguments);
    }
};

// A global of this type in sim/boards/ says what the healthy board of some programs has on top of the PC.
struct HealthyBoard {
    HealthyBoard(std::initializer_list<std::string> programs, std::function<void(Pc&)> fit);
};

// Adds nothing for a program that has no such board.
void fit_healthy_board(Pc& pc, const std::string& program);

}  // namespace sim
