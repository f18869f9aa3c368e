#pragma once
// The program on the desktop's accessibility bus (AT-SPI2), for screen
// readers, shared by the Linux backends. Started when a backend connects, it
// watches whether a reader wants the program and only then loads sd-bus,
// connects and registers; it answers through the backend's loop and never
// makes the window wait on the bus. Without a bus, or with one that dies or
// never answers, the program goes on as before and says nothing.
//
// NO_AT_BRIDGE=1 turns it off; AT_SPI_BUS_ADDRESS names the accessibility bus
// to use at once, without asking the session bus.

void StartAtspi();
void StopAtspi();
