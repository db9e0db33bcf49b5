/*
 * Registers the board for lptcheck: a parallel port with an ActivePlug in it, and a Super I/O
 * chip.
 */
#include "sim/boards/pc.h"
#include "sim/devices/active_plug.h"
#include "sim/devices/super_io_chips.h"

namespace sim {
namespace {

const HealthyBoard board({"lptcheck"}, [](Pc& pc) {
    pc.add<ParallelPort>().plug = std::make_shared<ActivePlug>();
    fit_super_io_chip(pc, 1, 0x2E);
});

}  // namespace
}  // namespace sim
