// Lighting the front panel's LEDs: the fault LED directly, the access LEDs by keeping their drives busy.
#pragma once

void set_fault_led(bool on);

bool floppy_drive_fitted();
bool fixed_disk_fitted();

// Works out which sectors start_disk_activity will read. False when the BIOS has no fixed disk.
bool plan_disk_activity();

// The drive works in bursts, from the timer interrupt, while the program goes on.
void start_disk_activity();
void start_floppy_activity();

// Ends the activity and puts out the fault LED, as far as we started either.
void leds_off();
