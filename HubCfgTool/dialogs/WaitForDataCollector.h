#pragma once
// The wait for the data collector (KVX-844DC) on USB: how the settings utility finds the
// collector, at start and before each write, and loads its whole parameter set.
#include "params/PrmBase.h"

// Returns the collector's serial, or 0 when the user cancelled the wait. caption null: the
// application's title. expectedSerial 0: any collector (the smallest serial of several), else
// only that one. out null: nothing is read; otherwise, once the collector answered every read,
// out holds its complete parameter set (it is left unchanged when 0 is returned). A read that
// fails is reported and tried again at the next poll. Call on the window thread.
unsigned WaitForDataCollector(const wchar_t* caption, unsigned expectedSerial, PrmBase* out);
