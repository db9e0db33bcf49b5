// Makes the checked open at write access level 3 and exits with its status.

#include "runtime/program.h"
#include "utilities/dmi/board_dmi.h"

int main() {
    DmiInfo dmi;
    const PnpStatus status = dmi_get_info(dmi);
    return status != pnp_ok ? status : dmi_unlock_checked(0, 3, dmi.dmi_selector);
}
