// Holding a hot-swap controller's answers against the package.
#pragma once

#include "modules/management/controller/identity.h"
#include "modules/management/controller/required.h"
#include "modules/management/hot_swap/backplane.h"

// Whether the switch or the package asks for the Drubo adapter card.
bool drubo_requested();

// A parameter that a test cannot do without. False after reporting that it is missing.
bool require_text(const char* key, std::span<char> value);
bool require_yes_no(const char* key, bool& yes);
bool require_supply_status(int supply, uint8_t& status);

// For check_identity.
extern const IdentityCheck hs_id_check, hs_firmware_check, hs_revision_check;

TestResult judge_scsi_id(uint8_t address, int slot, uint16_t expected, uint8_t actual);
TestResult judge_supply(int supply, uint8_t expected, uint8_t actual, const char* actual_text);
TestResult judge_drive(char backplane, int slot, bool expected, bool present);
TestResult judge_firmware_checksum(uint8_t address, uint16_t expected, uint16_t actual);

// `data` is the reply to "configuration counts".
TestResult check_counts(const uint8_t* data);
