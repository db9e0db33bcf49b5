/*
 * Registers one board for both cfgimg and escdimg, storing the CMOS checksum and adding the
 * services.
 */
#include "sim/bios/bios_id_service.h"
#include "sim/bios/eisa_bios.h"
#include "sim/bios/setup_services.h"
#include "sim/boards/pc.h"
#include "sim/devices/banked_nvram.h"

namespace sim {
namespace {

const HealthyBoard board({"cfgimg", "escdimg"}, [](Pc& pc) {
    constexpr uint16_t dmi_scsi_area = 2;
    pc.cmos.store_checksum();
    // Area 2 gets its length of 1804 here, before the program runs.
    pc.add<PnpBios>().gpnv_areas[dmi_scsi_area].resize(1804);
    pc.add<EscdService>();
    pc.add<EisaBios>();
    pc.add<SetupServices>();
    pc.add<BiosIdService>();
    pc.add<BankedNvram>();
});

}  // namespace
}  // namespace sim
