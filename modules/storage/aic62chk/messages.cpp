/*
 * Holds the error texts of the controller tests and the function that frames them with the module
 * title and a standard error code. The reporter at the end ties both to this module's number.
 */
#include "modules/storage/aic62chk/messages.h"

namespace {

// Pasted together with its neighbours as string literals, so the argument must be a literal too.
// Its %X takes the first reported value, the register's port.
#define HEADING(test) test " test error.\nIncorrect data from AIC-6260\nAIC-6260 Register = %Xh "
#define VALUES "Expected = %02Xh,  Received = %02Xh\n"

constexpr ErrorMessage error_message_table[] = {
    {Error::invalid_test, "Invalid Test Number = %x\n"},
    {Error::walking_bits, HEADING("Walking_Ones_Zeros") "(%s) \n" VALUES},
    {Error::set_reset, HEADING("Set_Reset") "(%s) \n" VALUES},
    {Error::counters_not_cleared,
     HEADING("Check_Clear_Counters") "(SXFRCTL0)\nFailed to clear STCNT0, STCNT1, STCNT2 registers\n"},
    {Error::sdone_stuck,
     HEADING("Check_SDONE") "(CLRSINT0)\nFailed to %s SDONE status bit in register %Xh (SSTAT0)\n"},
    {Error::interrupt_not_set,
     HEADING("Check_INTR_Chain") "(DMACNTRL0)\nFailed to set SINTR status bit in register %Xh (DMASTAT)\n"},
    {Error::interrupt_not_cleared, HEADING("Check_INTR_Chain") "(DMACNTRL0)\n"},
    {Error::stack, HEADING("Check_Stack") "(STACK) \n"
                                          "Stack Pointer Address = %02Xh (DMACNTRL1)\n"
                                          "Stack Pointer Value = %02Xh \n" VALUES},
};

void print_block(const char* text, uint16_t error) {
    const bool valid_test = error != ErrorNumber(Error::invalid_test).value;
    // The code is built from module and test number: test 3 of module 025 gives 02503000. An
    // invalid test number is shown as 0, giving 02500000.
    kolmu_print(MSG_ERROR, "*** ERROR %s \n%sStandard Error Code = %03X0%x000\n", module_title, text,
                error_reporter.module_number, valid_test ? test_number : 0);
}

}  // namespace

const ErrorReporter error_reporter = {
    .module_number = 0x025, .messages = error_message_table, .print_block = print_block};
