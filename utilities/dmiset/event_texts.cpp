#include "utilities/dmiset/event_texts.h"

#include "runtime/format.h"
#include "runtime/text.h"
#include "utilities/dmiset/messages.h"

namespace {

constexpr ValueName event_titles[] = {
    {event_single_bit_ecc, "Single-bit ECC Error(s) for Memory Bank %ld\n"},
    {event_multi_bit_ecc, "Multi-bit ECC Error(s) for Memory Bank %ld\n"},
    {event_post_error, "POST Error(s)\n"},
    {event_logging_disabled, "Logging Disabled for a Specific Event Type\n"},
    {event_system_limit, "System Limit Exceeded\n"},
    {event_virus_scan, "Virus Scan Detection Error\n"},
};

// By bit number.
constexpr const char* first_post_results[32] = {
    "  Channel 2 Timer Not Functional\n",
    "  Master PIC (8259 #1) Not Okay\n",
    "  Slave PIC (8259 #2) Not Okay\n",
    "  CMOS Battery Failure\n",
    "  CMOS System Options Not Set\n",
    "  CMOS Checksum Error\n",
    "  CMOS Configuration Error\n",
    "  Mouse and Keyboard Swapped\n",
    "  Keyboard Locked\n",
    "  Keyboard Not Functional\n",
    "  Keyboard Controller Not Functional\n",
    "  CMOS Memory Size Different\n",
    "  Memory Decreased in Size\n",
    "  Cache Memory Error\n",
    "  Floppy Drive 0 Error\n",
    "  Floppy Drive 1 Error\n",
    "  Floppy Controller Failure\n",
    "  Number of ATA Drives Reduced Error\n",
    "  CMOS Time Not Set\n",
    "  DDC Monitor Configuration Change\n",
    "1-20\n",
    "1-21\n",
    "1-22\n",
    "1-23\n",
    "",
    "1-25\n",
    "1-26\n",
    "1-27\n",
    "1-28\n",
    "1-29\n",
    "1-30\n",
    "  (1234) Flag\n",
};

constexpr const char* second_post_results[32] = {
    "2-0\n",
    "2-1\n",
    "2-2\n",
    "2-3\n",
    "2-4\n",
    "2-5\n",
    "2-6\n",
    "  PCI Memory Conglict\n",
    "  PCI I/O Conflict\n",
    "  PCI IRQ Conflict\n",
    "  PNP Memory Conflict\n",
    "  PNP 32-bit Memory Conflict\n",
    "  PNP I/O Conflict\n",
    "  PNP IRQ Conflict\n",
    "  PNP DMA Conflict\n",
    "  Bad PNP Serial ID Checksum\n",
    "  Bad PNP Resource Data Checksum\n",
    "  Static Resource Conflict\n",
    "  NVRAM Checksum Error, NVRAM Cleared\n",
    "  System Board Device Resource Conflict\n",
    "  Primary Output Device Not Found\n",
    "  Primary Input Device Not Found\n",
    "  Primary Boot Device Not Found\n",
    "  NVRAM Cleared By Jumper\n",
    "  NVRAM Data Invalid, NVRAM Cleared\n",
    "  FDC Resource Conflict\n",
    "  Primary ATA Controller Resource Conflict\n",
    "  Secondary ATA Controller Resource Conflict\n",
    "  Parallel Port Resource Conflict\n",
    "  Serial Port 1 Resource Conflict\n",
    "  Serial Port 2 Resource Conflict\n",
    "  Audio Resource Conflict\n",
};

constexpr ValueName system_limits[] = {
    {0, "  Voltage +2.5A Out of Range\n"},
    {1, "  Voltage +2.5B Out of Range\n"},
    {2, "  Voltage +3.3 Out of Range\n"},
    {3, "  Voltage +5.0 Out of Range\n"},
    {4, "  Voltage -5.0 Out of Range\n"},
    {5, "  Voltage +12.0 Out of Range\n"},
    {6, "  Voltage -12.0 Out of Range\n"},
    {16, "  Board Temperature Out of Range\n"},
    {17, "  Controller Temperature Out of Range\n"},
    {32, "  Fan 0 Out of Range\n"},
    {33, "  Fan 1 Out of Range\n"},
    {34, "  Fan 2 Out of Range\n"},
    {48, "  Chassis Secure Switch Activated\n"},
};

constexpr const char* virus_clean_states[] = {
    "Not Attempted and Booted Infected Media",
    "Cleaned",
    "Failed",
    "Not Attempted and Reset/Restarted System",
};

constexpr ValueName virus_devices[] = {
    {0, "None"}, {1, "Floppy Disk Drive"}, {2, "Hard Disk Drive"}, {7, "Other"}};

void add_line(std::span<char> text, const char* line) {
    if (strlen(text.data()) + strlen(line) < text.size()) append_text(text, line);
}

void add_post_results(std::span<char> text, uint32_t bits, const char* const (&lines)[32]) {
    for (size_t bit = 0; bit < std::size(lines); ++bit) {
        if (bits >> bit & 1) add_line(text, lines[bit]);
    }
}

void add_virus_result(std::span<char> text, uint8_t result) {
    add_line(text, ShortText("  Boot Sector Virus Detection Status: %s\n",
                             result & 1 ? "Detected" : "Not Detected"));
    add_line(text, ShortText("  Boot Sector Virus Clean Status: %s\n", virus_clean_states[result >> 1 & 3]));
    add_line(text, ShortText("  Boot Sector Virus Found On Device Type: %s\n",
                             name_of(result >> 3 & 7, virus_devices, "ERROR!")));
}

}  // namespace

void describe_event(const EventLogRecord& record, std::span<char> text) {
    format_text(text, name_of(record.type, event_titles), record.data1);
    if (record.type == event_post_error) {
        add_post_results(text, record.data1, first_post_results);
        if (record.data1 & post_has_second_word) add_post_results(text, record.data2, second_post_results);
    }
    if (record.type == event_system_limit) add_line(text, name_of(record.data1, system_limits));
    if (record.type == event_virus_scan) add_virus_result(text, record.data1);
}
