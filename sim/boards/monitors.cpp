/*
 * Registers one board each for smbmon and asicmon; each monitor is built on a device added just
 * before it.
 */
#include "sim/boards/pc.h"
#include "sim/devices/brumal.h"
#include "sim/devices/lm78.h"

namespace sim {
namespace {

const HealthyBoard smbmon_board({"smbmon"}, [](Pc& pc) { pc.add<Lm78>(pc.add<SmbusHost>()); });
const HealthyBoard asicmon_board({"asicmon"}, [](Pc& pc) { pc.add<TruxDecode>(pc.add<Brumal>()); });

}  // namespace
}  // namespace sim
