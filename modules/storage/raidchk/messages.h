// raidchk's error blocks. Some numbers serve more than one failure; the test number tells them apart.
#pragma once

#include "common/module.h"

// Whether a block carries its title is chosen per failure. Failure defaults to printed, so only
// the exceptions name omitted: the entries marked only_for_test_0, and invalid_test,
// command_timeout and bad_test_type.
enum class Title : uint8_t { printed, omitted };

// How the library hears of a failure.
enum class Notice : uint8_t {
    // The default in Failure, so an entry that gives just a number and its lines gets this value.
    once,
    twice,
    also_for_test_0,
    only_for_test_0,  // the code, too, names test 0
};

// The entries below fill this aggregate by position. A new field therefore belongs at the end with
// a default, and an entry that omits the title must spell out its notice first, as invalid_test
// does with once.
struct Failure {
    // Not a unique key: 0x04A stands for two different range errors, which only their lines tell
    // apart.
    uint16_t number;
    // A printf-style format; report takes its arguments in the order of the conversions. The
    // entries point at string literals, which live as long as the program, so nothing has to be
    // freed.
    const char* lines;
    Notice notice = Notice::once;
    Title title = Title::printed;
};

// Prints the block and tells the library. Always returns test_failed.
TestResult report(const Failure& failure, ...);

// The two ends of a block, for one whose lines have to be printed one by one.
void dac_print_subtest();
TestResult dac_report_error(const Failure& failure);

// Prints the closing block of the running test; tests below 5 have none.
void report_summary();

namespace failure {

using enum Notice;

// Start-up and initialisation.
inline constexpr Failure no_pci_bios = {0x001, "PCI BIOS DETECTION * DID NOT DETECT PCI BIOS\n",
                                        also_for_test_0};
inline constexpr Failure initialisation = {0x002, "During Controller Initialization * \n", also_for_test_0};
// The string comes first, the number second. The number appears in hex, so test 10 shows as a.
inline constexpr Failure invalid_test = {0x003, "ERROR %s  Invalid Test Number = %x\n", once, Title::omitted};
// The whole text comes from the argument, line break included. Using that text as the format
// itself would let a percent sign in it be read as a conversion.
inline constexpr Failure pci_word_read = {0x008, "%s"};
inline constexpr Failure pci_byte_read = {0x009, "%s"};
inline constexpr Failure no_vendor_key = {0x00E, "Did not find MYLEX_CONTROLLER_VENDOR_ID \n",
                                          only_for_test_0, Title::omitted};
inline constexpr Failure wrong_vendor = {0x00F, "MYLEX VENDOR ID exp. 0x1069 act. 0x%x \n", only_for_test_0,
                                         Title::omitted};
inline constexpr Failure no_device_key = {0x010, "Did not find DAC960_DEVICE_ID in cfg FILE \n",
                                          only_for_test_0, Title::omitted};
// Width and precision pad the actual value to four digits, in line with the expected ones: 2
// appears as 0002.
inline constexpr Failure wrong_device = {0x011, "MYLEX DEVICE ID Expected 0001/0002 Actual %4.4x \n",
                                         only_for_test_0, Title::omitted};
inline constexpr Failure no_io_base = {0x072, "Failed to read PCI Configuration Word \n", also_for_test_0};
inline constexpr Failure no_irq = {0x073, "Failed to read PCI Configuration Byte \n", also_for_test_0};
// The second value stands directly between fixed digits, so 5 prints as 06205077.
inline constexpr Failure sense_capacity = {
    0x077, "Failed Read Capacity for Idenity Test %x \nStandard Error Code = 062%2.2X077\n"};

// Commands.
inline constexpr Failure mailbox_busy = {0x07A, "Failed with stuck LDB bits %x at %x\n", twice};
// Takes five values. The first two stand side by side without padding, so 1 and 2 print as 12,
// just as 0 and 0x12 would print as 012.
inline constexpr Failure command_timeout = {0x051, "STATUS = %x%x complete = %x \nCMD %x  CMD_IND %x \n",
                                            once, Title::omitted};
inline constexpr Failure wrong_identifier = {0x049,
                                             "Command Identifier Mismatch \nEXPECTED = %x, ACTUAL = %x \n"};
inline constexpr Failure diagnostic_timeout = {0x084, "COMMAND TIMEOUT DURING DIAGNOSTICS \n"};
// The order is test number, expected status, actual status, all in hex.
inline constexpr Failure diagnostic = {
    0x083, "FAILURE during Mylex Diags Test Number %x \nEXPECTED STATUS = %x \nACTUAL STATUS = %x \n"};
inline constexpr Failure enter_diag_mode = {
    0x00C, "FAILURE DURING ENABLING DIAGNOSTIC MODE -- MYLEX CONTROLLER %x \n", twice};
inline constexpr Failure leave_diag_mode = {
    0x00D, "FAILURE DURING DISABLING DIAGNOSTIC MODE -- MYLEX CONTROLLER %x \n", twice};
// The two literals join into one format with a single conversion, so it takes one argument, like
// leave_diag_mode, whose text it extends by a line.
inline constexpr Failure stuck_in_diag_mode = {
    0x024,
    "FAILURE DURING DISABLING DIAGNOSTIC MODE -- MYLEX CONTROLLER %x \n"
    "Controller is Stuck in Diagnostics mode PowerOn Reset System  \n",
    twice};

// The controller's identity and health.
inline constexpr Failure enquiry = {0x00A, "DURING ENQUIRY MYLEX CONTROLLER cmd 0x%x \n", twice};
inline constexpr Failure enquiry2 = {0x00B, "FAILURE DURING ENQUIRY2 CMD MYLEX CONTROLLER %x \n", twice};
inline constexpr Failure no_major_key = {
    0x060, "Did not find label DAC_FIRMWARE_MAJOR in PKG file or not available\n", twice};
inline constexpr Failure no_minor_key = {
    0x061, "Did not find label DAC_FIRMWARE_MINOR in PKG file or not available\n", twice};
inline constexpr Failure offline_drives = {0x081, "The number of System drives that are offline are %x\n",
                                           twice};
inline constexpr Failure critical_drives = {
    0x082, "The number of the System Drives that are marked CRITICAL are %x\n", twice};
inline constexpr Failure dead_drives = {0x083, "The number of the Drives that are marked DEAD are %x\n",
                                        twice};
// The actual version comes first here and the expected one second, the reverse of wrong_revision.
// Both are plain numbers, so the compiler would accept a swapped pair and the message would
// mislead.
inline constexpr Failure wrong_major = {0x062,
                                        "The ACTUAL Major Version of the Controller Firmware  %x \n"
                                        "The EXPECTED Major Version of the Controller Firmware  %x \n",
                                        twice};
inline constexpr Failure wrong_minor = {0x063,
                                        "The ACTUAL Minor Version of the Controller Firmware  %x \n"
                                        "The EXPECTED Minor Version of the Controller Firmware  %x \n",
                                        twice};
inline constexpr Failure no_revision_key = {0x074, "Failed to detect DAC_HARDWARE_REV in Pkg file\n", twice};
inline constexpr Failure no_revision = {0x075, "Failed to read PCI Configuration Byte Revision ID 0x08\n",
                                        twice};
// Expected before actual, unlike the two firmware versions: for an expected 2 and an actual 3 the
// arguments are 2, 3.
inline constexpr Failure wrong_revision = {
    0x076, "EXPECTED Hardware Revision Level is %x \nACTUAL Hardware Revision Level is %x \n", twice};
inline constexpr Failure no_cache_key = {0x035, "Did not find DAC_Cache_Ram_Size in PKG file \n", twice};
inline constexpr Failure wrong_cache_size = {
    0x081, "The Mylex Cache RAM Size Mismatch \nThe expected value is %x and the actual is %x \n"};

// Registers, diagnostics and flash.
inline constexpr Failure register_ones = {
    0x004, "Mylex Register Test Ones  \nRegister Address = %x, Bit %x \n", also_for_test_0};
inline constexpr Failure register_zeros = {
    0x005, "Mylex Register Test Zeros \nRegister Address = %x, Bit %x \n", also_for_test_0};
inline constexpr Failure all_ram = {0x023, "FAILED MYLEX ALL RAM TEST \n", twice};
inline constexpr Failure flash_read = {0x031, "FAILURE during READING FLASH IMAGE \n", twice};
inline constexpr Failure no_checksum_key = {0x033, "Did not find DAC_Checksum in PKG file \n", twice};
// Actual before expected, as with the firmware versions.
inline constexpr Failure wrong_checksum = {0x034,
                                           "The ACTUAL Mylex Firmware Checksum is %x \n"
                                           "The EXPECTED Mylex Firmware Checksum is %x\n"};

// The RAID configuration.
inline constexpr Failure config_read = {0x036, "Read ROM Configuration Failed %x \n", twice};
inline constexpr Failure no_system_drives_key = {0x03A, "Did not find label DAC_System_drives \n", twice};
// compare_configuration passes the package's count, then the controller's. Both print in decimal,
// whereas offline_drives would show 10 drives as a.
inline constexpr Failure wrong_system_drives = {0x080,
                                                "The EXPECTED number of System Drives is %d \n"
                                                "The ACTUAL number of System drives is %d \n",
                                                twice};
inline constexpr Failure no_level_key = {0x038, "Did not find label DAC_RAID_Level_System_Drive_%x \n",
                                         twice};
// Only the two levels fit in these lines, the package's first; the drive's number is not among the
// arguments.
inline constexpr Failure wrong_level = {0x039,
                                        "The EXPECTED RAID Level of System Drive(s) is %d \n"
                                        "The ACTUAL RAID Level of System Drive(s) is %d \n"};
inline constexpr Failure no_cache_type_key = {0x03B, "Did not find label DAC_RAID_CACHE_SYSTEM_DRIVE_%x \n",
                                              twice};
// Takes four arguments, because the drive number stands in both lines. For drive 2 with 0x80 in
// the package and 0 in the controller, compare_drive passes 2, 0x80, 2, 0.
inline constexpr Failure wrong_cache_type = {0x040,
                                             "The EXPECTED Cache Type of System Drive %x is %x\n"
                                             "The ACTUAL Cache Type of System Drive %x is %x \n"};
inline constexpr Failure no_size_key = {0x042, "Did not find label DAC_RAID_PHYSICAL_SIZE_DRIVE_%x \n",
                                        twice};
// The sizes are uint32_t megabytes, not 16-bit values like the levels, hence the l in both
// conversions.
inline constexpr Failure wrong_size = {0x041,
                                       "The EXPECTED Physical Size of System Drive(s) is %ld \n"
                                       "The ACTUAL Physical Size of System Drive(s) is %ld \n"};

// Drive identification.
inline constexpr char missing_string_line[] = "Did not find %s string in PKG file \n";
inline constexpr Failure no_device_count_key = {0x027, "Did not find label DAC_Number_of_Devices \n", twice};
inline constexpr Failure no_devices = {0x026, "Number of Devices is set to 0\n", twice};
// The %s takes the label that was looked up, so a call of require must give `argument` here. Its
// default, the integer 0, would be read as a string pointer.
inline constexpr Failure no_drive_vendor_key = {0x029, missing_string_line, twice};
inline constexpr Failure no_drive_model_key = {0x030, missing_string_line, twice};
inline constexpr Failure no_drive_revision_key = {0x031, missing_string_line, twice};
inline constexpr Failure no_drive_address_key = {0x032, missing_string_line, twice};
inline constexpr Failure channel_enquiry = {0x025, "FAILURE DURING ENQUIRY2 CMD  %x \n", twice};
inline constexpr Failure inquiry = {0x030, "Failed Identify for Channel %x and Target %x \n"};
// Channel and target are separate arguments here. The actual vendor comes before the expected one,
// and a signed result ends the list.
inline constexpr Failure wrong_drive_vendor = {
    0x02D, "Channel %x  Target %x \nACTUAL VENDOR %s\nEXPECTED VENDOR is %s result %d \n"};
// The drive goes between the two strings, as one value: address 0x13 shows as 13, channel 1 and
// target 3.
inline constexpr Failure wrong_drive_model = {0x02E,
                                              "ACTUAL PRODUCT MODEL %s for Channel/Target %2.2x\n"
                                              "EXPECTED PRODUCT MODEL is %s  \n"};
inline constexpr Failure wrong_drive_revision = {
    0x070,
    "ACTUAL PRODUCT REVISION LEVEL %s for Channel/Target %2.2x \n"
    "EXPECTED PRODUCT VERSION LEVEL %s  \n"};

// Drive access. The first %s of a failed command is its sense data.
inline constexpr Failure start_unit = {
    0x079,
    "Failed Start Unit Command Status follows \n%sSTART UNIT COMMAND for Drive at channel/target%x \n"};
// The sense text brings its own line breaks, so the conversion is followed directly by the next
// line's first word.
inline constexpr Failure unit_not_ready = {
    0x078, "Failed Test Unit Ready Status follows \n%sSTART UNIT COMMAND for Drive at channel/target%x \n"};
inline constexpr Failure empty_channel = {0x078, ""};
inline constexpr Failure no_test_drives_key = {0x043, "Did not find label DAC_Test_Drives \n", twice};
// The limits are part of the text, so a change to the permitted range of 1 to 12 has to be made
// here too.
inline constexpr Failure bad_test_drives = {0x052,
                                            "The Number of test drives is less than 1 or greater than 12\n"};
inline constexpr Failure no_test_type_key = {0x056, "Did not find DAC_Test_Type in PKG file\n", twice};
inline constexpr Failure bad_test_type = {0x055, " UNKNOWN Disk Test Type 0,1,2 only \n", once,
                                          Title::omitted};
inline constexpr Failure no_test_drive_key = {0x044, "Did not find DAC_Test_Drive_%x in PKG file\n", twice};
inline constexpr Failure no_first_block_key = {0x045, "Did not find DAC_BEGIN_LBA_%x in PKG file \n", twice};
inline constexpr Failure no_last_block_key = {0x046, "Did not find DAC_END_LBA_%x in PKG file \n", twice};
inline constexpr Failure read_capacity = {0x047, "Failed Read Capacity for Test Drive %x \n", twice};
// The drive address comes first, then a 32-bit block number, hence %lx. Address 5 keeps its
// leading zero and prints as 05.
inline constexpr Failure last_block_beyond_drive = {
    0x04A,
    "The Last LBA Address value for drive %2.2x is greater than its Maximum\n"
    "The Maximum LBA is %lx Hex Blocks \n",
    twice};
inline constexpr Failure first_block_beyond_last = {
    0x04A, "The First LBA Address value for drive %2.2x is greater than its Last\n", twice};
inline constexpr char no_read_buffer_line[] = "Insufficient Memory available for Read Buffer \n";
// Shares its line with no_read_back_buffer, so only the number, 0x057 or 0x058, says which
// allocation failed.
inline constexpr Failure no_read_buffer = {0x057, no_read_buffer_line};
inline constexpr Failure no_read_back_buffer = {0x058, no_read_buffer_line};
inline constexpr Failure no_write_buffer = {0x059, "Insufficient Memory available for Write Buffer \n"};
// The sense text is an argument like the others: a string must be passed first even when there is
// none to show.
inline constexpr Failure read = {0x05A, "%sFailed Read DATA Test Drive %x \n"};
inline constexpr Failure write = {0x063, "%sFailed Write\\Read DATA Test Drive %x \n"};
// Borrows the text of `read`, which must stay constexpr and be defined above. A changed conversion
// there changes the arguments of both.
inline constexpr Failure read_back = {0x064, read.lines};

}  // namespace failure

// Reads a parameter that must be there. When it is not, `missing` is reported with `argument`.
template <typename Number, typename Argument = int>
bool require(const char* key, Number& value, const Failure& missing, Argument argument = {}) {
    bool found;
    // Chosen at compile time by the width of the caller's variable, so the call that does not suit
    // the type is never built. A uint32_t goes to the long reader, a uint16_t to the int reader.
    if constexpr (sizeof value == sizeof(uint32_t)) {
        found = kolmu_param_long(key, value);
    } else {
        found = kolmu_param_int(key, value);
    }
    // The result of report is dropped, so the caller must turn false into test_failed itself. When
    // the lines hold no conversion, the extra argument is simply unused.
    if (!found) report(missing, argument);
    // Callers may read `value` only after true; compare_drive, for one, passes variables that
    // start uninitialised.
    return found;
}
