// Takes the SMBus host driver through its life with word transfers, and prints each step's error number.

#include "modules/management/smbmon/smbus.h"

namespace {

void show(SmbusFailure failure) {
    kolmu_print(MSG_PROGRESS, "[%X]", failure ? static_cast<int>(*failure) : 0);
}

}  // namespace

int main() {
    constexpr uint8_t slave = 0x2D, command = 0x2B;
    kolmu_register(no_cleanup);
    uint16_t word = 0;
    show(smbus_read_word(slave, command, word));
    show(smbus_release());
    show(smbus_init());
    show(smbus_write_word(slave, command, 0x0A5B));
    show(smbus_read_word(slave, command + 1, word));
    show(smbus_release());
    kolmu_print(MSG_PROGRESS, "%04X\n", word);
    return 0;
}
