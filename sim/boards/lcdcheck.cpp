/*
 * Registers the board for lcdcheck, a Pc plus one CharacterDisplay.
 */
#include "sim/boards/pc.h"
#include "sim/devices/character_display.h"

namespace sim {
namespace {

const HealthyBoard board({"lcdcheck"}, [](Pc& pc) { pc.add<CharacterDisplay>(); });

}  // namespace
}  // namespace sim
