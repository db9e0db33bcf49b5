/*
 * Keeps one map from program name to fitting function, which HealthyBoard constructors fill and
 * fit_healthy_board reads.
 */
#include "sim/boards/pc.h"

namespace sim {
namespace {

// The local static is built at first use, so globals in other source files can register in
// whatever order they are initialised.
std::map<std::string, std::function<void(Pc&)>>& healthy_boards() {
    static std::map<std::string, std::function<void(Pc&)>> boards;
    return boards;
}

}  // namespace

HealthyBoard::HealthyBoard(std::initializer_list<std::string> programs, std::function<void(Pc&)> fit) {
    for (const std::string& program : programs) healthy_boards()[program] = fit;
}

void fit_healthy_board(Pc& pc, const std::string& program) {
    if (healthy_boards().contains(program)) healthy_boards()[program](pc);
}

}  // namespace sim
