// The A20 gate. While it is closed every odd megabyte is an alias of the one below it.
#pragma once

// Opens the gate through the XMS driver, or else through the keyboard controller. False when it stays closed:
// a write to extended memory would then land on DOS. The gate is put back at every exit.
bool a20_on();

// The same without asking the XMS driver.
bool a20_on_by_keyboard_controller();

// Puts the gate back as it was found; DOS may live in the high memory area and need it open.
void a20_off();
