/*
 * One fitting function serves three programs, so each of them gets a Pc with the same five
 * devices.
 */
#include "sim/bios/board_name_service.h"
#include "sim/boards/pc.h"
#include "sim/devices/fpc.h"
#include "sim/devices/pbc.h"
#include "sim/devices/psc.h"

namespace sim {
namespace {

const HealthyBoard board({"fpccheck", "pbccheck", "psccheck"}, [](Pc& pc) {
    pc.add<BoardNameService>();
    pc.add<Bmc>();
    pc.add<Fpc>();
    pc.add<Pbc>();
    pc.add<Psc>();
});

}  // namespace
}  // namespace sim
