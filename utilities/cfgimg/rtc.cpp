#include "utilities/cfgimg/rtc.h"

#include "common/system_ports.h"
#include "runtime/ports.h"

namespace {

// In the second bank.
constexpr uint8_t rtc_nvram_address_low = 0x50;
constexpr uint8_t rtc_nvram_address_high = 0x51;
constexpr uint8_t rtc_nvram_data = 0x53;

// No interrupt handler must meet the second bank where it expects the CMOS. Whoever had the bank selected
// before finds it selected again, and at the address that they had set.
class BankedAccess {
public:
    explicit BankedAccess(uint16_t address) : found_a_(cmos_read(rtc_status_a)) {
        cmos_write(rtc_status_a, found_a_ | rtc_a_second_bank);
        found_low_ = cmos_read(rtc_nvram_address_low);
        found_high_ = cmos_read(rtc_nvram_address_high);
        cmos_write(rtc_nvram_address_low, address);
        cmos_write(rtc_nvram_address_high, address >> 8);
    }
    ~BankedAccess() {
        cmos_write(rtc_nvram_address_low, found_low_);
        cmos_write(rtc_nvram_address_high, found_high_);
        cmos_write(rtc_status_a,
                   (cmos_read(rtc_status_a) & ~rtc_a_second_bank) | (found_a_ & rtc_a_second_bank));
    }

private:
    InterruptsOff interrupts_off_;
    uint8_t found_a_;
    uint8_t found_low_ = 0, found_high_ = 0;
};

}  // namespace

uint8_t nvram_read_banked(uint16_t address) {
    const BankedAccess access(address);
    return cmos_read(rtc_nvram_data);
}

void nvram_write_banked(uint16_t address, uint8_t value) {
    const BankedAccess access(address);
    cmos_write(rtc_nvram_data, value);
}
