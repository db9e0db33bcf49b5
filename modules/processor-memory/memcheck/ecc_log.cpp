/*
 * Finds the BIOS's event log through its DMI description, copies the log into a far buffer and
 * reports the single-bit ECC records in it. The description yields a handle, the handle yields the
 * size and selector of the storage area, and only with these can the area be read. Errors are
 * reported where they arise, so callers just pass the result on.
 */
#include "modules/processor-memory/memcheck/ecc_log.h"

#include "common/event_log.h"
#include "common/pnp_bios.h"
#include "modules/processor-memory/memcheck/messages.h"
#include "modules/processor-memory/memcheck/settings.h"

bool ecc_seen;

namespace {

TestResult report_bios_failure(Error error, PnpStatus status) {
    // A missing Plug and Play BIOS would fail any of these calls, so it gets its own error in
    // place of the caller's.
    return mem_report_error(status == pnp_no_entry ? Error::no_plug_and_play : error, status);
}

TestResult find_event_log(EventLogStructure& log) {
    dmi_search_rule = PnpSearch::last_match;
    DmiInfo dmi;
    if (const PnpStatus status = dmi_get_info(dmi))
        return report_bios_failure(Error::dmi_information, status);
    const FarPtr buffer = far_alloc(dmi.largest_structure);
    if (!buffer) return mem_report_error(Error::dmi_buffer, dmi.largest_structure);

    bool found;
    const PnpStatus status = dmi_find_structure(dmi_type_event_log, buffer, dmi.dmi_selector, found);
    // The copy is made before the buffer is freed and before the status is known, so log means
    // something only if the function returns test_passed.
    log = far_read<EventLogStructure>(buffer);
    far_free(buffer);
    if (status != pnp_ok) return report_bios_failure(Error::dmi_structure, status);
    return found ? test_passed : mem_report_error(Error::no_event_log);
}

// One event does not end the search: each gets its own report, and later records of other types
// leave the failure standing.
TestResult report_ecc_events(EventLogReader reader) {
    TestResult result = test_passed;
    while (const auto record = reader.next()) {
        if (record->type != event_single_bit_ecc) continue;
        ecc_seen = true;
        result = mem_report_error(Error::ecc_event, record->data1);
    }
    return result;
}

}  // namespace

TestResult mem_check_ecc_log() {
    EventLogStructure log;
    if (find_event_log(log) != test_passed) return test_failed;
    if (log.access_method != log_access_by_gpnv)
        return mem_report_error(Error::log_access_method, log.access_method);

    GpnvInfo area;
    // A copy goes to gpnv_get_info, so the read below uses the log's own handle whatever becomes
    // of this one.
    uint16_t next_handle = log.gpnv_handle;
    if (const PnpStatus status = gpnv_get_info(next_handle, area))
        return report_bios_failure(Error::gpnv_information, status);
    const FarPtr buffer = far_alloc(area.buffer_size);
    if (!buffer) return mem_report_error(Error::gpnv_buffer, area.buffer_size);

    uint16_t lock = gpnv_no_lock;
    const PnpStatus status = gpnv_read(log.gpnv_handle, buffer, lock, area.gpnv_selector);
    // Beyond the area the buffer holds whatever was there before.
    const uint16_t log_size = area.area_size < area.buffer_size ? area.area_size : area.buffer_size;
    const TestResult result = status == pnp_ok ? report_ecc_events({buffer, log_size, log.data_start})
                                               : report_bios_failure(Error::gpnv_read, status);
    far_free(buffer);
    return result;
}

bool event_log_present() {
    EventLogStructure log;
    // An absent log is also reported as an error here, not just answered with false.
    return find_event_log(log) == test_passed;
}

TestResult check_for_new_ecc_events() { return report_ecc ? mem_check_ecc_log() : test_passed; }
