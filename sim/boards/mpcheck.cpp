#include "sim/bios/mp_table.h"
#include "sim/boards/pc.h"
#include "sim/devices/io_apic.h"
#include "sim/devices/periodic_interrupt.h"
#include "sim/devices/wake_up_registers.h"

namespace sim {
namespace {

const HealthyBoard board({"mpcheck"}, [](Pc& pc) {
    // APIC IDs follow the sockets' wiring, not the table's order.
    pc.add<ApicBus>(std::initializer_list<uint8_t>{0, 3, 1, 2});
    IoApic& first = pc.add<IoApic>(0xFEC00000, 13);
    pc.add<IoApic>(0xFEC01000, 14);
    pc.pic.on_request = [&first](int irq) { first.request(irq); };
    pc.add<PeriodicInterrupt>();
    pc.add<WakeUpRegisters>();
    pc.add<MpTable>();
});

}  // namespace
}  // namespace sim
