#include "utilities/dmi/dmi_errors.h"

namespace {

Error error_for(PnpStatus status) {
    switch (status) {
        case 0x81: return Error::unknown_function;
        case 0x82: return Error::unsupported_function;
        case 0x83: return Error::bad_handle;
        case 0x84: return Error::bad_parameter;
        case 0x85: return Error::unsupported_sub_function;
        case 0x86: return Error::no_change_pending;
        case 0x87: return Error::no_storage_space;
        case 0x8D: return Error::read_only;
        case 0x90: return Error::no_locking;
        case 0x91: return Error::already_locked;
        case 0x92: return Error::access_denied;
        case pnp_no_entry: return Error::no_entry_point;
        default: return Error::unknown_status;
    }
}

}  // namespace

TestResult dmi_status_message(PnpStatus status) {
    return status == pnp_ok ? test_passed : report_test_error(error_for(status));
}
