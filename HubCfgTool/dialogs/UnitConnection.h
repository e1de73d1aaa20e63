#pragma once
// Waiting for a repeater or a remote unit to be connected and reading its record, and the unit
// numbers a model occupies in a group. All three run on the window thread; the waits poll on the
// wait dialog's worker (WaitUnitDlg.h).
#include <cstdint>

#include "params/PrmBase.h"
#include "params/PrmRemote.h"

// A repeater (letters 'M' and '+') on USB: its serial, or 0 when the user cancelled. caption
// null: the application's title. expectedSerial 0: any repeater. out (may be null) receives the
// record read from it: serial, channel, band, number, firmware texts, battery and Bluetooth
// switch; its other fields keep their defaults.
unsigned WaitForRepeater(const wchar_t* caption, unsigned expectedSerial, PrmRepeater* out);

// A remote unit placed on any base unit, or a KVX-832 or KVX-835 on its own USB cable: its
// serial, or 0 (cancelled, a model this system cannot handle, or a unit that cannot be read as
// it should, with its message shown). out (may be null) receives the unit's record;
// baseSerialOut (may be null) the base unit it was found on (untouched for a logger on its own
// cable).
unsigned WaitForRemoteUnit(const wchar_t* caption, PrmRemote* out, unsigned* baseSerialOut);

// What the remote-unit wait fills a found unit's record from: the settings block of a unit
// placed on a base unit (the KVX-848's with its scale expressions), or the table of a logger
// on its own cable; Unsupported for a model it cannot handle.
enum class UnitReading { Unsupported, PlacedUnit, PlacedKVX848, KVX832Cable, KVX835Cable };
UnitReading UnitReadingOf(std::uint32_t serial);

// The consecutive unit numbers the model occupies in a group: 2 for the KVX-832 (0x60), the
// KVX-848 ('a', with or without the variant flag) and the KVX-835 ('b'); 1 for every other.
int GetRemoteUnitSlotCount(std::uint32_t serial);
