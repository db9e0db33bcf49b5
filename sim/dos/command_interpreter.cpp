/*
 * Plays the command interpreter for a program that starts it through interrupt 21h, and makes
 * further drives out of temporary host folders. The interrupt handler takes the command tail from
 * the caller's memory and hands it to execute, which records it and copies one file through the
 * file system of Dos. Dos must already be on the board, since both devices fetch it when they are
 * made.
 */
#include "sim/dos/command_interpreter.h"

#include <sstream>

namespace sim {

CommandInterpreter::CommandInterpreter(Board& board) : dos_(board.get<Dos>()) {
    board.firmware.serve_interrupt(0x21, [this](Call& call) {
        if (call.ax != 0x4B00 || call.memory.read_text(call.ds_dx()) != dos_.variable("COMSPEC"))
            return false;
        // The parameter block at ES:BX holds a far pointer to the tail at offset 2. The tail's
        // first byte is its length.
        const uint32_t tail = FarAddress::from_packed(call.memory.read32(call.es_bx() + 2)).linear();
        const auto text = call.memory.read_bytes(tail + 1, call.memory.read8(tail));
        execute({text.begin(), text.end()});
        call.set_carry(false);
        return true;
    });
}

void CommandInterpreter::execute(const std::string& tail) {
    commands.push_back(tail);
    std::string option, command, source, target, redirection;
    std::istringstream(tail) >> option >> command >> source >> target >> redirection;
    if (option != "/C" || command != "copy" || redirection != ">nul")
        throw RunError("unknown command:" + tail);
    try {
        const auto contents = read_host_file(dos_.files.existing_path(source));
        const uint16_t handle = dos_.files.create(target);
        dos_.files.write(handle, contents);
        dos_.files.close(handle);
    } catch (DosError) {
        // The interpreter's complaint goes to the null device, and it ends as it always does.
    }
}

ScratchDrive::ScratchDrive(Board& board, char letter) {
    std::string pattern = std::filesystem::temp_directory_path() / "drive-XXXXXX";
    if (!mkdtemp(pattern.data())) throw RunError("cannot make a scratch folder");
    folder = pattern;
    board.get<Dos>().files.drives[letter] = folder;
}

}  // namespace sim
