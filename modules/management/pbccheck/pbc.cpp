#include "modules/management/pbccheck/pbc.h"

#include "modules/management/pbccheck/messages.h"

const BoardController controller = {
    .address = PBC_ADDR,
    .device_id = 6,
    .label = "Processor Board Controller:",
    .key_prefix = "pbc",
    .identity_line = "\nid = %x\tver = %x\nfirm1 = %x\tfirm2 = %x\n",
    .actual_id_line = "Actual PBC ID = %02XH\n",
    .not_detected = Error::not_detected,
};

const MessageRules message_rules = board_message_rules(1);
const EepromRules eeprom_rules = {
    .write_tries = 8, .read_pause_ms = 10, .report_failure = report_eeprom_failure};

Reading pbc_read_sensor(uint8_t sensor) {
    for (Try attempt;;) {
        const Reading reading = ask(read_sensor, bytes_of(sensor));
        if (reading.good() || !attempt.next()) return reading;
    }
}

Reading pbc_read_threshold(uint8_t sensor, Threshold type) {
    const uint8_t data[] = {sensor, type};
    return ask(read_threshold, data);
}

TestResult pbc_write_threshold(uint8_t sensor, Threshold type, uint8_t value) {
    const uint8_t data[] = {sensor, type, value};
    return tell(write_threshold, data);
}
