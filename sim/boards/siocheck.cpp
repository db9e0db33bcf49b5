/*
 * Registers the board for siocheck, a Pc plus one Yut.
 */
#include "sim/boards/pc.h"
#include "sim/devices/yut.h"

namespace sim {
namespace {

const HealthyBoard board({"siocheck"}, [](Pc& pc) { pc.add<Yut>(); });

}  // namespace
}  // namespace sim
