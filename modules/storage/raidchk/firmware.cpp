/*
 * Runs the controller's built-in diagnostics and checks the flash image by a checksum.
 * run_firmware_diagnostic turns the number of the running test into a table entry, builds one
 * command from it and lets the entry's kind choose how often and with what buffer it is sent.
 * test_flash_checksum reads the image chunk by chunk through a single buffer, and either compares
 * the result with the package or records it.
 */
#include "modules/storage/raidchk/firmware.h"

#include "modules/storage/raidchk/dac960.h"
#include "modules/storage/raidchk/messages.h"

namespace {

// Tells run_firmware_diagnostic what a diagnostic needs besides its code.
enum class Kind : uint8_t {
    plain,
    all_ram,  // has an error block of its own
    with_buffer,
    with_buffer_or_message,  // says so when there is no room for the buffer
    per_channel,
    per_channel_own_id,  // the channel is added to the identifier
};

// An entry's place in the table matters: it fixes both the test number and the command identifier,
// so inserting one in the middle would shift all those after it.
struct Diagnostic {
    uint8_t code;
    Kind kind;
};

// From test 6 on. Their command identifiers count up from 10h.
constexpr Diagnostic diagnostics[] = {
    {0x00, Kind::all_ram},
    {0x01, Kind::plain},                   // DRAM
    {0x03, Kind::plain},                   // NVRAM
    {0x10, Kind::with_buffer},             // TX logic
    {0x11, Kind::plain},                   // TOVIC
    {0x12, Kind::plain},                   // HSX
    {0x13, Kind::plain},                   // DMA
    {0x14, Kind::with_buffer_or_message},  // loopback
    {0x20, Kind::per_channel},             // SIOP processor
    {0x21, Kind::per_channel},             // SIOP data
    {0x22, Kind::per_channel},             // SIOP address
    {0x25, Kind::per_channel},             // SIOP scripts
    {0x26, Kind::per_channel},             // SIOP loopback
    {0x30, Kind::per_channel_own_id},      // SCSI bus
    {0x31, Kind::per_channel_own_id},      // SCSI cable
    {0x32, Kind::per_channel},             // SCSI parity
};

constexpr uint8_t first_diagnostic_id = 0x10;
constexpr uint16_t diagnostic_buffer_size = 0x2000;

constexpr uint8_t first_flash_id = 0x44;
constexpr uint16_t flash_chunk_size = 0x2000;
constexpr uint8_t flash_chunks = 16;
constexpr uint16_t checksum_seed = 0xAA55;

// Filled from the package only when comparing. While recording it keeps whatever it held before,
// which is zero at the start of the program.
uint16_t expected_checksum;

TestResult run_with_buffer(DacCommand command, bool tell_of_shortage) {
    const FarBuffer buffer(diagnostic_buffer_size);
    command.buffer = buffer.start();
    if (!buffer && tell_of_shortage) kolmu_print(MSG_PROGRESS, "Insufficient memory available\n");
    // The buffer is tested first, so no command goes out without one; a shortage counts as a
    // failure.
    return passed_if(buffer && dac_run_diagnostic(command));
}

// Works on its own copy of the command, and turns to channel 1 only after the first run has
// passed.
TestResult run_on_both_channels(DacCommand command, bool own_ids) {
    if (!dac_run_diagnostic(command)) return test_failed;
    command.channel = 1;
    // Test 19, for example, uses identifier 1Dh for its first run and 1Eh for channel 1.
    if (own_ids) ++command.id;
    return passed_if(dac_run_diagnostic(command));
}

// Every chunk but the first starts one byte late. The checksums in the packages depend on that.
bool read_flash_chunk(uint8_t chunk, FarPtr buffer) {
    // Each chunk has its own identifier, from 44h to 53h. The offsets run 0, 2001h, 4001h and so
    // on up to 1E001h.
    return dac_run_command({.type = CommandType::flash,
                            .opcode = DAC_CMD_READ_FLASH,
                            .id = static_cast<uint8_t>(first_flash_id + chunk),
                            .buffer = buffer,
                            .count = flash_chunk_size,
                            .flash_offset = chunk == 0 ? 0u : chunk * flash_chunk_size + 1u});
}

}  // namespace

TestResult run_firmware_diagnostic() {
    // Valid only for tests 6 to 21, which give 0 to 15; other numbers would index outside the
    // table. Test 13 gives index 7, hence identifier 17h and code 14h.
    const uint8_t index = test_number - first_diagnostic_test;
    const auto [code, kind] = diagnostics[index];
    const DacCommand command = {.type = CommandType::diagnostic,
                                .opcode = DAC_CMD_RUN_DIAG,
                                .id = static_cast<uint8_t>(first_diagnostic_id + index),
                                .diag_code = code};
    switch (kind) {
        // The only kind that reports its own failure here; for the others the caller's summary has
        // to do it.
        case Kind::all_ram: return dac_run_diagnostic(command) ? test_passed : report(failure::all_ram);
        case Kind::with_buffer: return run_with_buffer(command, false);
        case Kind::with_buffer_or_message: return run_with_buffer(command, true);
        case Kind::per_channel: return run_on_both_channels(command, false);
        case Kind::per_channel_own_id: return run_on_both_channels(command, true);
        default: return passed_if(dac_run_diagnostic(command));
    }
}

TestResult test_flash_checksum() {
    const FarBuffer buffer(flash_chunk_size);
    if (!buffer) {
        kolmu_print(MSG_PROGRESS, "Insufficient memory string available\n");
        return test_failed;
    }
    // While recording, the package need not hold a checksum, so it is not asked for one.
    if (!dac_record_mode && !require("DAC_Checksum", expected_checksum, failure::no_checksum_key))
        return test_failed;

    uint16_t checksum = checksum_seed;
    for (uint8_t chunk = 0; chunk < flash_chunks; ++chunk) {
        if (!read_flash_chunk(chunk, buffer.start())) return report(failure::flash_read);
        // Folds the chunk in as 16-bit words by exclusive or, carrying the value over from chunk
        // to chunk: AA55h with the word 1234h becomes B861h.
        for (uint16_t at = 0; at < flash_chunk_size; at += 2) checksum ^= far_read_word(buffer.start() + at);
    }
    if (checksum == expected_checksum) return test_passed;
    if (!dac_record_mode) return report(failure::wrong_checksum, checksum, expected_checksum);
    kolmu_write_int(selfsense_file, "DAC_CHECKSUM", checksum, Radix::hex);
    return test_passed;
}
