/*
 * Registers one board, with PnpBios and DmiEditing, for both dmiset and mhzcheck.
 */
#include "sim/bios/dmi_editing.h"
#include "sim/boards/pc.h"

namespace sim {
namespace {

const HealthyBoard board({"dmiset", "mhzcheck"}, [](Pc& pc) {
    pc.add<PnpBios>();
    pc.add<DmiEditing>();
});

}  // namespace
}  // namespace sim
