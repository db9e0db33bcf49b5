#include "modules/management/psccheck/psc.h"

#include "modules/management/psccheck/messages.h"

const BoardController controller = {
    .address = PSC_ADDR,
    .device_id = 0x0A,
    .label = "Power Share Controller:",
    .key_prefix = "psc",
    .identity_line = "\nid = %d\tver = %x\nfirm1 = %x\tfirm2 = %x\n",
    .actual_id_line = "Actual PSC ID = %02XH\n",
    .detection_recovery = psc_recovery,
    .not_detected = Error::not_detected,
};

const MessageRules message_rules = board_message_rules(2);
const EepromRules eeprom_rules = {
    .write_tries = 8, .read_pause_ms = 30, .report_failure = report_eeprom_failure};
