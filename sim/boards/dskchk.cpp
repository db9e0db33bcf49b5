#include "sim/boards/pc.h"
#include "sim/devices/zip_drive.h"
#include "sim/dos/command_interpreter.h"

namespace sim {
namespace {

// A fixed disk, and a ZIP drive as the secondary slave and second BIOS disk.
const HealthyBoard board({"dskchk"}, [](Pc& pc) {
    pc.add<FixedDisk>(0);
    pc.add<ZipDrive>(pc.add<FixedDisk>(1), 0x170, true);
    pc.add<ScratchDrive>('D');
    pc.add<CommandInterpreter>();
});

}  // namespace
}  // namespace sim
