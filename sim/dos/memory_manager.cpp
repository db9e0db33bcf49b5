#include "sim/dos/memory_manager.h"

#include <utility>

#include "sim/devices/console.h"

namespace sim {
namespace {

constexpr uint8_t emm_interrupt = 0x67;
constexpr uint8_t get_status = 0x40;
constexpr uint8_t iret = 0xCF;

constexpr uint16_t character_device = 0x8000;
constexpr size_t header_attributes = 4;
constexpr size_t header_name = 0x0A;

// A character driver's header, the last in the chain (next FFFF:FFFF), without entries of its own.
std::vector<uint8_t> driver_header() {
    std::vector<uint8_t> header(header_name, 0);
    std::fill_n(header.begin(), 4, 0xFF);
    header[header_attributes + 1] = character_device >> 8;
    for (const char letter : std::string_view("EMMXXXX0")) header.push_back(letter);
    return header;
}

}  // namespace

MemoryManager::MemoryManager(Board& board) : board_(board) {
    board.on_new_processor.push_back([this](Processor& processor, int index) {
        constexpr int bootstrap_processor = 0;
        if (!virtual_8086 || index != bootstrap_processor) return;
        processor.run_under_monitor(
            [this](uint8_t exception, const std::string& where) { exception_screen(exception, where); });
    });
}

void MemoryManager::load() {
    virtual_8086 = true;
    if (std::exchange(loaded_, true)) return;
    // The entry follows the header in the same segment, as in a driver's own file.
    const uint32_t header = board_.firmware.add_to_rom(driver_header()).linear();
    const FarAddress entry = board_.firmware.add_stub({}, [this](Call& call) { serve(call); }, {iret});
    const uint16_t segment = header / 16;
    board_.memory.write32(emm_interrupt * 4, FarAddress{segment, uint16_t(entry.linear() - header)}.packed());
}

void MemoryManager::serve(Call& call) {
    if (call.ah != get_status)
        throw RunError(format("unknown service: interrupt %02Xh with AX = %04Xh", emm_interrupt, call.ax));
    call.ah = status;
}

// The program's instruction went to the manager instead of running. Only a reset leaves this screen.
void MemoryManager::exception_screen(uint8_t exception, const std::string& where) {
    const std::string screen = format(
        "\nExpanded-memory manager: exception %02Xh at %s. The machine is stopped.\n"
        "Press any key to restart.\n",
        exception, where.c_str());
    board_.get<Console>().print(screen);
    throw RunError(format("the memory manager's exception screen: exception %02Xh at %s, waiting for a key",
                          exception, where.c_str()));
}

}  // namespace sim
