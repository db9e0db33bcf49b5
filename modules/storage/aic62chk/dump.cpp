/*
 * Prints the controller's registers and then its stack, three entries to a row. All registers are
 * read into an array before the first line is printed, so the output shows one pass over the chip.
 * The stack comes last, because reading it writes each location to DMACNTRL1, which is itself one
 * of the registers shown.
 */
#include "modules/storage/aic62chk/dump.h"

#include "modules/storage/aic62chk/aic62.h"
#include "runtime/ports.h"

namespace {

struct DumpedRegister {
    const char* label;  // padded to line up the columns
    uint16_t port;
};

// clang-format off
constexpr DumpedRegister dumped[] = {
    {"SCSISEQ ", 0x340},   {"    SXFRCTL0 ", 0x341},  {"   SXFRCTL1 ", 0x342},
    {"SCSISIGI ", 0x343},  {"   SELID ", 0x345},      {"      SCSIDAT ", 0x346},
    {"SCSIBUS ", 0x347},   {"    STCNT0 ", 0x348},    {"     STCNT1 ", 0x349},
    {"STCNT2 ", 0x34A},    {"     SSTAT0 ", 0x34B},   {"     SSTAT1 ", 0x34C},
    {"SSTAT2 ", 0x34D},    {"     SSTAT3 ", 0x34E},   {"     SSTAT4 ", 0x34F},
    {"SIMODE0 ", 0x350},   {"    SIMODE1 ", 0x351},   {"    DMACNTRL0 ", 0x352},
    {"DMACNTRL1 ", 0x353}, {"  DMASTAT ", 0x354},     {"    FIFOSTAT ", 0x355},
    {"DATAPORTL ", 0x356}, {"  DATAPORTH ", 0x357},   {"  BRSTCNTRL ", 0x358},
    {"PORTA ", 0x35A},     {"      PORTB ", 0x35B},   {"      REV ", 0x35C},
    {"STACK ", 0x35D},
};
// clang-format on

const char* separator_after(int index) { return index % 3 == 2 ? "\n " : ""; }

}  // namespace

TestResult aic62_dump() {
    // Reading the other registers may change these two.
    const uint8_t sstat0 = inb(aic62_sstat0);
    const uint8_t sstat1 = inb(aic62_sstat1);
    // The save reads ports as well, so it has to come after the two status reads above.
    aic62_save_registers();
    uint8_t values[std::size(dumped)];
    // The values are single bytes, so sizeof is also their number.
    for (size_t i = 0; i < sizeof values; ++i) {
        values[i] = inb(dumped[i].port);
        // The loop still reads the two status ports, but shows the values taken before it.
        if (dumped[i].port == aic62_sstat0) values[i] = sstat0;
        if (dumped[i].port == aic62_sstat1) values[i] = sstat1;
    }

    kolmu_print(MSG_PROGRESS, "PROGRESS: AIC-6260 Register Names, I/O Addresses and Contents:\n ");
    for (size_t i = 0; i < sizeof values; ++i) {
        // Entries 2, 5, 8 and so on end a row. The last of the 28 has index 27 and ends none, so
        // the next heading starts with the line break.
        kolmu_print(MSG_PROGRESS, "%s(%3Xh) = %2Xh%s", dumped[i].label, dumped[i].port, values[i],
                    separator_after(i));
    }
    kolmu_print(MSG_PROGRESS, "\n\nPROGRESS: AIC-6260 Stack Locations and Contents:\n ");
    for (uint8_t i = 0; i < aic62_stack_size; ++i)
        kolmu_print(MSG_PROGRESS, "Stack location %2Xh = %2Xh  %s", i, aic62_read_stack(i),
                    separator_after(i));
    kolmu_print(MSG_PROGRESS, "\n\n");
    return test_passed;
}
