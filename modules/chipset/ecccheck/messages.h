// ecccheck's failures. Each text is printed as it stands, code line and all, and the library is not told.
#pragma once

namespace error {

// In the detection, latch and correction codes the fourth digit from the right is the test number
// and the last one tells its failures apart: 05603001 is test 3, wrong address.
constexpr char invalid_test[] = "*** Invalid test number\n*** Standard Error Code = 05600000\n";
// Shared by the five injection tests, whichever of them finds a chip absent.
constexpr char no_controller[] =
    "*** Telka K7215 JE Memory Controller is not found \n*** Standard Error Code = 05606000 \n";

constexpr char single_bit_undetected[] =
    "*** ECC Single-Bit Error Detection Failure \n*** Standard Error Code = 05601000 \n";
constexpr char double_bit_undetected[] =
    "*** ECC Double-Bit Error Detection Failure\n*** Standard Error Code = 05602000 \n";

constexpr char single_bit_undetected_for_latch[] =
    "*** ECC Single-Bit Error Detection Failure During Checking Single-Bit Address Latch.\n"
    "*** Standard Error Code = 05603000 \n";
// Followed by `addresses`, which has no code line of its own.
constexpr char wrong_single_bit_address[] =
    "*** ECC Single-Bit Error Address Latch Mismatch\n*** Standard Error Code = 05603001 \n";
constexpr char double_bit_undetected_for_latch[] =
    "*** Double-Bit Error Detection Failure During Checking iDouble-Bit Error Address Latch\n"
    "*** Standard Error Code = 05604000 \n";
constexpr char wrong_double_bit_address[] =
    "*** ECC Double-Bit Error Address Mismatch\n*** Standard Error Code = 05604001 \n";
// Takes the expected address first; both are 32-bit values in hex.
constexpr char addresses[] = "*** Expected error address = %8lx, Received error address = %8lx\n";

constexpr char single_bit_undetected_for_correction[] =
    "*** Single-Bit Error Detection Failure During Checking Single_Bit Error Correction\n"
    "*** Standard Error Code = 05605000 \n";
// The placeholder takes the data read, for example 1 if bit 0 stayed flipped.
constexpr char not_corrected[] =
    "*** Single-Bit Error Correction Is Not Working\n*** Expected value = 0, Received value = %x\n";

}  // namespace error
