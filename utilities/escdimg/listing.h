// The two listings of the ESCD, and what they share: reading it, and stopping after every page.
#pragma once

#include "common/kolmu.h"
#include "utilities/images/escd_layout.h"

// dump.cpp and summary.cpp. A complete listing gives 1, which is neither a pass nor a failure.
TestResult escd_dump();
TestResult escd_summary();

// Nothing, after a message, when the BIOS does not hand it out.
std::optional<Bytes> escd_read();

// Walks it and gives the test's result.
TestResult list_escd(Bytes escd, const EscdVisitor& visitor);

constexpr int page_lines = 13;
extern int lines_on_page;

// Asks whether to stop after every page.
void ask_about_paging();

// Waits for a key when the page is full and the operator wanted that. True when it did.
bool pause_if_page_full();

// Prints, on a new page if need be, and counts the lines.
void print_message(const char* format, ...);
