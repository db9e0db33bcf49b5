/*
 * Registers the board for ledcheck, a Pc plus IndicatorLeds and an IocCard.
 */
#include "sim/boards/pc.h"
#include "sim/devices/ioc_card.h"

namespace sim {
namespace {

const HealthyBoard board({"ledcheck"}, [](Pc& pc) {
    pc.add<IndicatorLeds>();
    pc.add<IocCard>();
});

}  // namespace
}  // namespace sim
