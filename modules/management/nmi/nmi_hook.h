// Noticing a non-maskable interrupt without letting the BIOS halt the machine for it.
#pragma once

// Set by the handler; whoever waits for an NMI clears it first.
extern volatile bool nmi_seen;

// Takes over vector 2 until nmi_unhook or the program's end.
void nmi_hook();

// Does nothing when the vector is not hooked.
void nmi_unhook();
