/*
 * Registers the board for tvcheck, a Pc plus one VideoAdapter.
 */
#include "sim/boards/pc.h"
#include "sim/devices/video_adapter.h"

namespace sim {
namespace {

const HealthyBoard board({"tvcheck"}, [](Pc& pc) { pc.add<VideoAdapter>(); });

}  // namespace
}  // namespace sim
