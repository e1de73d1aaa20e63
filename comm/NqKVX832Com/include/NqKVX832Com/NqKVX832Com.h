#pragma once
/*
 * NqKVX832Com: the USB link to the KVX-832 logger (illuminance and UV on channels 1 and 2,
 * temperature and humidity on channels 3 and 4), USB product id 0x0575 under NqUsbVendorId.
 *
 * A host finds the loggers with NqKVX832Com_IsConnect, identifies the one on a COM port with
 * NqKVX832Com_GetConctMachInfo, and from then on names it by its serial number. Every call opens
 * the logger's port, runs one or more request/reply exchanges of logger frames and closes the
 * port before it returns; no port stays open between calls. The library keeps no copy of the
 * logger's settings; it only remembers which port each identified serial was last seen on.
 *
 * Results: 0 (or a count) on success, a negative NqKVX832ComResult on failure. Arguments are
 * checked first: a bad one gives NQKVX832COM_BAD_ARGUMENT before the logger is looked up or any
 * port is opened. Outputs are written only when the call succeeds (GetFirmVersion: see there).
 *
 * Texts (group, device and channel names) are bytes in the ANSI code page (CP932), handed over as
 * fixed-width fields that are not necessarily zero-terminated.
 *
 * Threads: the calls assume one calling thread, except that GetRcvStatus and CancelDownload may
 * be called from any thread while GetRecData runs. Waiting for a port that another call is
 * opening, and before each request it writes, the library dispatches the calling thread's
 * pending window events (nq/pump.h), so an event handler of the caller may run inside any call,
 * and may itself call the library (a download's progress and cancel calls, typically).
 */
#include <stdint.h>

#include "nq/export.h"

enum NqKVX832ComResult {
    NQKVX832COM_OK = 0,
    NQKVX832COM_NOT_IDENTIFIED = -2,   /* serial not identified, or its port cannot be opened */
    NQKVX832COM_BUSY = -3,             /* the port stayed in use over three attempts */
    NQKVX832COM_SEND_FAILED = -4,      /* the request could not be written */
    NQKVX832COM_BAD_LENGTH = -5,       /* the reply is not as long as the command's reply */
    NQKVX832COM_NO_REPLY = -6,         /* no reply, or it does not start with 0x01 */
    NQKVX832COM_OTHER_COMMAND = -7,    /* the reply answers another command */
    NQKVX832COM_REFUSED = -8,          /* the logger refused the request (0x15) */
    NQKVX832COM_RECORDING = -9,        /* the logger is recording and refuses (0x09) */
    NQKVX832COM_BAD_STATUS = -10,      /* any other status byte */
    NQKVX832COM_LENGTH_MISMATCH = -11, /* the reply's length field disagrees with its size */
    NQKVX832COM_BAD_SUM = -12,         /* the reply's byte sum is wrong */
    NQKVX832COM_BAD_SEQUENCE = -13,    /* a download block out of sequence */
    NQKVX832COM_NO_SENSOR = -14,       /* the external sensor does not answer (0x35) */
    NQKVX832COM_CANCELLED = -15,       /* the download was cancelled */
    NQKVX832COM_SWITCHED_OFF = -20,    /* the bridge's latch says the logger is off */
    NQKVX832COM_LATCH_FAILED = -21,    /* the bridge's latch could not be read */
    NQKVX832COM_WRONG_MODEL = -22,     /* the logger on the port is not a KVX-832 */
    NQKVX832COM_NO_RUNTIME = -23,      /* no CP210x runtime library, or no latch function in it */
    NQKVX832COM_BAD_ARGUMENT = -30,    /* an argument out of range, or a null pointer */
    NQKVX832COM_NO_DATA = -31,         /* the logger holds no recorded data */
    NQKVX832COM_NO_MEMORY = -32,       /* no memory for a new logger entry or the download;
                                          GetRcvStatus, CancelDownload: logger not identified */
    NQKVX832COM_NOT_RUNNING = -33,     /* GetRcvStatus: no download running */
    NQKVX832COM_INTERNAL = -99,        /* anything else; never expected */
};

/* Sizes of the records that cross the interface. */
#define NQKVX832COM_TABLE_SIZE 192       /* NqLoggerTable */
#define NQKVX832COM_NAME_SIZE 8          /* group and device names */
#define NQKVX832COM_CHANNEL_NAME_SIZE 16 /* one channel name */
#define NQKVX832COM_HISTORY_SIZE 80      /* a sensor's calibration history */
#define NQKVX832COM_MAX_RECORDS 8000     /* most records GetRecData takes */

/*
 * Marks flags[p-1] = 1 for every COM port p in 1..count registered for a KVX-832 that opens, or
 * that is held open by another program (it counts as present); flags[0..count) are zeroed first.
 * Returns how many were marked (0 when none are registered); -30 for a null flags or a count
 * outside 0..256.
 */
NQ_EXTERN_C NQ_EXPORT int NqKVX832Com_IsConnect(uint8_t* flags, int count);

/*
 * Identifies the logger on COM port `port`: checks the bridge's latch, reads its settings
 * table, checks the model (KVX-832, code 1127) and records its serial with the port (a serial
 * seen before on another port moves to this one). Outputs: the serial, the model code, and the
 * group and device names as 8-byte fields (zero-filled after the name, no terminator when the
 * name has 8 bytes; a double-byte character that would not fit whole is dropped).
 * Returns 0; -2, -3 (port), -4..-14 (exchange), -20, -21, -22, -23, -30 (null output), -32.
 */
NQ_EXTERN_C NQ_EXPORT int NqKVX832Com_GetConctMachInfo(int port, uint32_t* serial,
                                                       uint16_t* modelCode, char* groupName,
                                                       char* deviceName);

/* Every call below takes the serial of an identified logger first; -2 for an unknown one. */

/* The two radio flags: each 1 when the logger reports it set, else 0. */
NQ_EXTERN_C NQ_EXPORT int NqKVX832Com_GetRadioCommSettings(uint32_t serial, int* a, int* b);
/* Sets the two radio flags: each sent as 1 when the argument is 1, else 0. */
NQ_EXTERN_C NQ_EXPORT int NqKVX832Com_SetRadioCommSettings(uint32_t serial, int a, int b);

/* Stops recording. */
NQ_EXTERN_C NQ_EXPORT int NqKVX832Com_RecStop(uint32_t serial);

/* The six current readings, in the order the settings utility shows them. */
NQ_EXTERN_C NQ_EXPORT int NqKVX832Com_GetCurrent(uint32_t serial, int16_t* v1, int16_t* v2,
                                                 int16_t* v3, int16_t* v4, int16_t* v5,
                                                 int16_t* v6);

/* The number of recorded records (the logger's count of 16-bit values over four channels). */
NQ_EXTERN_C NQ_EXPORT int NqKVX832Com_GetRecNum(uint32_t serial, uint16_t* count);

/* The logger's machine code. */
NQ_EXTERN_C NQ_EXPORT int NqKVX832Com_GetMacCode(uint32_t serial, uint16_t* code);

/*
 * The firmware version records. The first is required (its failure is the result and nothing
 * is written); of the other three, one that does not answer properly reads as version 0, word 0.
 * The outputs come in this order: version0, version2, version1, version3, word2, word1, word3.
 */
NQ_EXTERN_C NQ_EXPORT int NqKVX832Com_GetFirmVersion(uint32_t serial, uint16_t* version0,
                                                     uint16_t* version2, uint16_t* version1,
                                                     uint16_t* version3, uint32_t* word2,
                                                     uint32_t* word1, uint32_t* word3);

/* The unit selection, 0 or 1 (else -30). */
NQ_EXTERN_C NQ_EXPORT int NqKVX832Com_SetUnit(uint32_t serial, uint8_t unit);

/* Display: selection 0 shows the channels of `mask`, 1..6 channel n alone. -30 for a selection
 * above 6, or selection and mask both 0. */
NQ_EXTERN_C NQ_EXPORT int NqKVX832Com_SetDsp(uint32_t serial, uint8_t selection, uint8_t mask);

/* The four battery values, as the logger reports them. */
NQ_EXTERN_C NQ_EXPORT int NqKVX832Com_GetBattery(uint32_t serial, int16_t* b0, int16_t* b1,
                                                 int16_t* b2, int16_t* b3);

/* The key lock byte, sent as given. */
NQ_EXTERN_C NQ_EXPORT int NqKVX832Com_SwitchLock(uint32_t serial, uint8_t lock);

/*
 * Writes the 42-byte recording table packed from a2..a23 and starts recording; each argument is
 * cut to its field's width. a2 interval (s); a3, a4 start time low and high 32 bits; a5 start
 * byte; a6 record mode (0 or 0x80); a7 u32; a8 byte; a9 second interval (min); then per channel
 * 1..4 its judgement time (min), upper limit and lower limit (a10..a21); a22, a23 the integrated
 * illuminance and UV upper limits.
 */
NQ_EXTERN_C NQ_EXPORT int NqKVX832Com_SetRecTblRecStart(uint32_t serial, int a2, int a3, int a4,
                                                        int a5, int a6, int a7, int a8, int a9,
                                                        int a10, int a11, int a12, int a13, int a14,
                                                        int a15, int a16, int a17, int a18, int a19,
                                                        int a20, int a21, int a22, int a23);

/* The 192-byte settings and recording table (NqLoggerTable.h decodes it). The buffer is written
 * only once all three parts have arrived; -30 for a null buffer. */
NQ_EXTERN_C NQ_EXPORT int NqKVX832Com_GetRecTbl(uint32_t serial, uint8_t* table);

/* The four channel names, each a raw 16-byte field. */
NQ_EXTERN_C NQ_EXPORT int NqKVX832Com_GetChName(uint32_t serial, char* name1, char* name2,
                                                char* name3, char* name4);
/* Sets the four channel names (zero-terminated, at most 16 bytes each, else -30). */
NQ_EXTERN_C NQ_EXPORT int NqKVX832Com_SetChName(uint32_t serial, const char* name1,
                                                const char* name2, const char* name3,
                                                const char* name4);

/* Calibration of the illuminance/UV sensor (IU) and the temperature/humidity sensor (TH): a
 * u32 and four 16-bit values. */
NQ_EXTERN_C NQ_EXPORT int NqKVX832Com_GetCalibrationIU(uint32_t serial, uint32_t* v0, int16_t* v1,
                                                       int16_t* v2, int16_t* v3, int16_t* v4);
NQ_EXTERN_C NQ_EXPORT int NqKVX832Com_GetCalibrationTH(uint32_t serial, uint32_t* v0, int16_t* v1,
                                                       int16_t* v2, int16_t* v3, int16_t* v4);
NQ_EXTERN_C NQ_EXPORT int NqKVX832Com_SetCalibrationIU(uint32_t serial, int v0, int v1, int v2,
                                                       int v3, int v4);
NQ_EXTERN_C NQ_EXPORT int NqKVX832Com_SetCalibrationTH(uint32_t serial, int v0, int v1, int v2,
                                                       int v3, int v4);

/* A sensor's 80-byte calibration history, carried unchanged. */
NQ_EXTERN_C NQ_EXPORT int NqKVX832Com_GetHistoryIU(uint32_t serial, uint8_t* history);
NQ_EXTERN_C NQ_EXPORT int NqKVX832Com_GetHistoryTH(uint32_t serial, uint8_t* history);
NQ_EXTERN_C NQ_EXPORT int NqKVX832Com_SetHistoryIU(uint32_t serial, const uint8_t* history);
NQ_EXTERN_C NQ_EXPORT int NqKVX832Com_SetHistoryTH(uint32_t serial, const uint8_t* history);

/* Communication information: group and device name as raw 8-byte fields, bytes A (unit number)
 * and B (wireless channel). */
NQ_EXTERN_C NQ_EXPORT int NqKVX832Com_GetComInfo(uint32_t serial, char* groupName, char* deviceName,
                                                 uint8_t* a, uint8_t* b);
/* Sets it: the device name must have 1..8 bytes (else -30); a longer group name is cut to 8
 * bytes (a double-byte character that would not fit whole is left out). */
NQ_EXTERN_C NQ_EXPORT int NqKVX832Com_SetComInfo(uint32_t serial, const char* groupName,
                                                 const char* deviceName, uint8_t a, uint8_t b);

/*
 * Downloads the recorded data: the 192-byte header (NqLoggerTable; its byte 58 the count of
 * recorded bytes) into `header`, then the records (8 bytes, four little-endian i16 values of
 * channels 1..4) split into the four arrays, each of which must hold maxRecords values
 * (maxRecords at most 8000, else -30). The logger is asked for at most maxRecords records; should
 * it send more, only the first maxRecords are kept.
 * Returns the number of records written to each array; -31 when there are none (the header has
 * then reached the caller); -15 cancelled; -13 a block out of sequence; -4..-12 a block that
 * failed three times (its last code); -2, -3, -30, -32. The arrays are written only once the
 * last block has arrived; the header stays with the caller whatever happens to the blocks.
 * A block takes 100 ms plus up to 1 s; each is tried three times.
 * May run while GetRcvStatus and CancelDownload are called on the same logger, from another
 * thread or from an event handler run by the waits inside this call.
 */
NQ_EXTERN_C NQ_EXPORT int NqKVX832Com_GetRecData(uint32_t serial, int16_t* channel1,
                                                 int16_t* channel2, int16_t* channel3,
                                                 int16_t* channel4, uint8_t* header,
                                                 uint16_t maxRecords);
/* Progress of the running download: its block count and the blocks received so far. Both are
 * set to 0 first. 0; -33 when no download runs; -32 for a logger not identified; -30 null. */
NQ_EXTERN_C NQ_EXPORT int NqKVX832Com_GetRcvStatus(uint32_t serial, uint16_t* totalBlocks,
                                                   uint16_t* receivedBlocks);
/* Makes the running download end with -15 before its next block request. A cancel while no
 * download runs is dropped when the next one starts. 0, or -32 for a logger not identified. */
NQ_EXTERN_C NQ_EXPORT int NqKVX832Com_CancelDownload(uint32_t serial);

/*
 * Value codes of illuminance, UV and their integrated values (and of their limits in the
 * recording table): u16, bits 12-15 exponent e, bits 0-11 mantissa m, the value m * 2^e / S with
 * S 100 (illuminance), 1 (integrated illuminance), 1000 (UV, integrated UV). They need no logger.
 *
 * Normalize*: the code of a value (in the low 16 bits; the high bits are 0). The mantissa is cut
 * at the finest exponent and rounded half up at the coarser ones. A value below 0 gives 0, one
 * above the largest code (4095 * 2^15 / S) gives 0xFFFF.
 */
NQ_EXTERN_C NQ_EXPORT int NqKVX832Com_NormalizeIllumiData(double value);
NQ_EXTERN_C NQ_EXPORT int NqKVX832Com_NormalizeIntegIlmData(double value);
NQ_EXTERN_C NQ_EXPORT int NqKVX832Com_NormalizeUvData(double value);
NQ_EXTERN_C NQ_EXPORT int NqKVX832Com_NormalizeIntegUvData(double value); /* as NormalizeUvData */

/*
 * Convert*: the value of a code cut (never rounded up) to four significant digits, plus 1e-9.
 * text (16 bytes): the value as shown, zero-terminated, at most 9 characters: illuminance below
 * 100 with two decimals, UV and integrated UV below 10 with three, integrated illuminance below
 * 10 as a whole number; above, four significant digits (decimals only below 1000).
 * shortText: the value in thousands, written without terminator, and only in these ranges:
 * illuminance 10000.. "12.34", 100000.. "123.4"; integrated illuminance 10000.. "12.34",
 * 100000.. "123.4", 10^6.. "1234" (4 bytes), 10^7.. "12340"; integrated UV 1000.. "1.234",
 * 10000.. "12.34", 100000.. "123.4", 10^6.. "1234" (4 bytes). Elsewhere it keeps its contents.
 * A null text or short text is not written.
 */
NQ_EXTERN_C NQ_EXPORT double NqKVX832Com_ConvertIllumiToData(uint16_t code, char* text,
                                                             char* shortText);
NQ_EXTERN_C NQ_EXPORT double NqKVX832Com_ConvertUvToData(uint16_t code, char* text);
NQ_EXTERN_C NQ_EXPORT double NqKVX832Com_ConvertIntegIlmToData(uint16_t code, char* text,
                                                               char* shortText);
NQ_EXTERN_C NQ_EXPORT double NqKVX832Com_ConvertIntegUvToData(uint16_t code, char* text,
                                                              char* shortText);
