#include "sim/bios/pnp_bios.h"
#include "sim/boards/pc.h"

namespace sim {
namespace {

const HealthyBoard board({"memcheck"}, [](Pc& pc) {
    // The least memory with room to test base memory: every megabyte costs seconds.
    pc.set_memory_size(2 * mib);
    pc.add<PnpBios>();
});

}  // namespace
}  // namespace sim
