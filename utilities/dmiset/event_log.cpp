#include <algorithm>

#include "common/parameters.h"
#include "utilities/dmi/board_dmi.h"
#include "utilities/dmiset/event_texts.h"
#include "utilities/dmiset/structure.h"
#include "utilities/dmiset/tests.h"

namespace {

// An error's description must leave room for the rest of its message.
constexpr size_t description_size = 1024;
constexpr size_t reported_description_size = largest_message_size - 2 * sizeof logged_event_format;

constexpr ValueName mask_keys[] = {
    {event_single_bit_ecc, "MASK_EVENT_SINGLEBIT_ECC"},
    {event_multi_bit_ecc, "MASK_EVENT_MULTIBIT_ECC"},
    {event_post_error, "MASK_EVENT_POST_ERROR"},
    {event_logging_disabled, "MASK_EVENT_LOGGING_DISABLED"},
    {event_system_limit, "MASK_EVENT_SYSTEM_LIMIT"},
    {event_virus_scan, "MASK_EVENT_VIRUS_SCAN"},
};

// The log's GPNV area and a buffer for it. Each routine reports its own failure.
class LogArea {
public:
    bool find() {
        if (!log_.find(dmi_type_event_log, Error::no_event_log)) return false;
        if (const uint8_t method = log_.byte(log_access_method_field); method != log_access_by_gpnv) {
            report_test_error(Error::log_access_method, method);
            return false;
        }
        uint16_t next_handle = handle();
        return dmi_succeeded(gpnv_get_info(next_handle, area_)) && allocate(buffer_, area_.buffer_size);
    }

    bool read() {
        uint16_t lock = gpnv_no_lock;
        return find() && dmi_succeeded(gpnv_read(handle(), buffer_->start(), lock, area_.gpnv_selector));
    }

    bool clear() {
        return find() && dmi_succeeded(dmi_clear_event_log(buffer_->start(), log_.dmi().dmi_selector));
    }

    EventLogReader records() const {
        return {buffer_->start(), std::min(area_.area_size, area_.buffer_size),
                log_.word(log_data_start_field)};
    }

private:
    uint16_t handle() const { return log_.word(log_address_field); }

    DmiStructure log_;
    GpnvInfo area_;
    std::optional<FarBuffer> buffer_;
};

void apply_post_mask(const char* key, uint32_t& results) {
    uint32_t mask;
    if (!kolmu_param_long(key, mask)) return;
    results &= mask;
    trace("%s = %08lXh\n", key, mask);
}

// Also takes the POST results that the package masks out of the record.
bool event_masked(EventLogRecord& record) {
    const char* key = name_of(record.type, mask_keys, nullptr);
    if (key && param_int_or(key, 0, Radix::decimal) != 0) {
        trace("%s = 1\n", key);
        return true;
    }
    if (record.type != event_post_error) return false;
    apply_post_mask("MASK_POST_RESULTS_1", record.data1);
    if (record.data1 == 0) return true;
    apply_post_mask("MASK_POST_RESULTS_2", record.data2);
    return record.data1 == post_has_second_word && record.data2 == 0;
}

}  // namespace

TestResult check_event_log() {
    LogArea log;
    if (!log.read()) return test_failed;
    EventLogReader records = log.records();
    int count = 0;
    while (auto event = records.next()) {
        if (event_masked(*event)) continue;
        char text[reported_description_size];
        describe_event(*event, text);
        report_test_error(Error::logged_event, ++count, event->month, event->day, event->year, event->hour,
                          event->minute, event->second, text, event->type, event->data1, event->data2);
    }
    return records.at_end_mark() ? passed_if(count == 0) : report_test_error(Error::damaged_event_log);
}

TestResult show_event_log() {
    LogArea log;
    if (!log.read()) return test_failed;
    EventLogReader records = log.records();
    int count = 0;
    while (const auto event = records.next()) {
        char text[description_size];
        describe_event(*event, text);
        kolmu_print(MSG_PROGRESS, "\n");
        kolmu_print(MSG_PROGRESS, logged_event_format, ++count, event->year, event->month, event->day,
                    event->hour, event->minute, event->second, text, event->type, event->data1, event->data2);
        kolmu_print(MSG_PROGRESS, "\n");
    }
    kolmu_print(MSG_PROGRESS, "\nEnd of DMI System Event Log (%d record%s in log)\n", count,
                count == 1 ? "" : "s");
    return test_passed;
}

TestResult clear_event_log() { return passed_if(LogArea().clear()); }
