#pragma once
/*
 * NqKVX835Com: the USB link to the KVX-835 logger (CO2 on channel 1, temperature and humidity
 * on channels 2 and 3), USB product id 0x0577 under NqUsbVendorId. The same library as
 * NqKVX832Com (see NqKVX832Com.h for how a logger is found, identified and named by its serial,
 * the port handling and the threads), with the KVX-835's records and its own commands: the CO2
 * sensor's automatic calibration and the air-pressure correction.
 *
 * Results: 0 (or a count) on success, a negative NqKVX835ComResult on failure. Arguments are
 * checked first: a bad one gives NQKVX835COM_BAD_ARGUMENT before the logger is looked up or any
 * port is opened. Outputs are written only when the call succeeds.
 *
 * The settings and recording table (192 bytes) is read with NqKVX832Com/NqLoggerTable.h; its
 * KVX-835 differences are listed there.
 */
#include <stdint.h>

#include "nq/export.h"

enum NqKVX835ComResult {
    NQKVX835COM_OK = 0,
    NQKVX835COM_NOT_IDENTIFIED = -2,   /* serial not identified, or its port cannot be opened */
    NQKVX835COM_BUSY = -3,             /* the port stayed in use over three attempts */
    NQKVX835COM_SEND_FAILED = -4,      /* the request could not be written */
    NQKVX835COM_BAD_LENGTH = -5,       /* the reply is not as long as the command's reply */
    NQKVX835COM_NO_REPLY = -6,         /* no reply, or it does not start with 0x01 */
    NQKVX835COM_OTHER_COMMAND = -7,    /* the reply answers another command */
    NQKVX835COM_REFUSED = -8,          /* the logger refused the request (0x15) */
    NQKVX835COM_RECORDING = -9,        /* the logger is recording and refuses (0x09) */
    NQKVX835COM_BAD_STATUS = -10,      /* any other status byte, 0x35 (sensor silent) included */
    NQKVX835COM_LENGTH_MISMATCH = -11, /* the reply's length field disagrees with its size */
    NQKVX835COM_BAD_SUM = -12,         /* the reply's byte sum is wrong */
    NQKVX835COM_BAD_SEQUENCE = -13,    /* a download block out of sequence */
    NQKVX835COM_CANCELLED = -15,       /* the download was cancelled */
    NQKVX835COM_SWITCHED_OFF = -20,    /* the bridge's latch says the logger is off */
    NQKVX835COM_LATCH_FAILED = -21,    /* the bridge's latch could not be read */
    NQKVX835COM_BAD_MODBUS = -22,      /* the CO2 sensor's Modbus answer is wrong */
    NQKVX835COM_WRONG_MODEL = -23,     /* the logger on the port is not a KVX-835 */
    NQKVX835COM_NO_RUNTIME = -24,      /* no CP210x runtime library, or no latch function in it */
    NQKVX835COM_BAD_ARGUMENT = -30,    /* an argument out of range, or a null pointer */
    NQKVX835COM_NO_DATA = -31,         /* the logger holds no recorded data */
    NQKVX835COM_NO_MEMORY = -32,       /* no memory for a new logger entry or the download;
                                          GetRcvStatus, CancelDownload: logger not identified */
    NQKVX835COM_NOT_RUNNING = -33,     /* GetRcvStatus: no download running */
    NQKVX835COM_INTERNAL = -99,        /* anything else; never expected */
};

#define NQKVX835COM_TABLE_SIZE 192       /* NqLoggerTable */
#define NQKVX835COM_NAME_SIZE 8          /* group and device names */
#define NQKVX835COM_CHANNEL_NAME_SIZE 16 /* one channel name */
#define NQKVX835COM_HISTORY_SIZE 80      /* a sensor's calibration history */
#define NQKVX835COM_MAX_RECORDS 8000     /* most records GetRecData takes */
#define NQKVX835COM_CO2_MISSING 0xF000   /* CO2 code of a missing value */

/* Marks the COM ports 1..count that hold a KVX-835 (or are held by another program); as
 * NqKVX832Com_IsConnect. */
NQ_EXTERN_C NQ_EXPORT int NqKVX835Com_IsConnect(uint8_t* flags, int count);

/*
 * Identifies the logger on COM port `port`: bridge latch, settings table, model code 1152,
 * serial recorded with the port. Outputs: the serial, the model code (1152), and the group and
 * device names as the table's 8 bytes each, copied as they stand.
 * Returns 0; -2, -3, -4..-12, -20, -21, -23 (another model: nothing recorded), -24, -30, -32.
 */
NQ_EXTERN_C NQ_EXPORT int NqKVX835Com_GetConctMachInfo(int port, uint32_t* serial,
                                                       uint16_t* modelCode, char* groupName,
                                                       char* deviceName);

/* Every call below takes the serial of an identified logger first; -2 for an unknown one. */

/* The four radio flags: each 1 when the logger reports it set, else 0. */
NQ_EXTERN_C NQ_EXPORT int NqKVX835Com_GetRadioCommSettings(uint32_t serial, int* a, int* b, int* c,
                                                           int* d);
/* Sets the first two radio flags: each sent as 1 when the argument is 1, else 0. */
NQ_EXTERN_C NQ_EXPORT int NqKVX835Com_SetRadioCommSettings(uint32_t serial, int a, int b);
NQ_EXTERN_C NQ_EXPORT int NqKVX835Com_RecStop(uint32_t serial);
/* The current readings of channels 1..3. */
NQ_EXTERN_C NQ_EXPORT int NqKVX835Com_GetCurrent(uint32_t serial, int16_t* v1, int16_t* v2,
                                                 int16_t* v3);
/* The number of recorded records (the logger's count of 16-bit values over three channels). */
NQ_EXTERN_C NQ_EXPORT int NqKVX835Com_GetRecNum(uint32_t serial, uint16_t* count);
NQ_EXTERN_C NQ_EXPORT int NqKVX835Com_GetMacCode(uint32_t serial, uint16_t* code);
/* The firmware version (one record). */
NQ_EXTERN_C NQ_EXPORT int NqKVX835Com_GetFirmVersion(uint32_t serial, uint16_t* version);
/* The radio module's version and word. */
NQ_EXTERN_C NQ_EXPORT int NqKVX835Com_GetRfVersion(uint32_t serial, uint16_t* version,
                                                   uint32_t* word);
/* The unit selection, 0 or 1 (else -30). */
NQ_EXTERN_C NQ_EXPORT int NqKVX835Com_SetUnit(uint32_t serial, uint8_t unit);
/* The display mode, 0..2 (else -30). */
NQ_EXTERN_C NQ_EXPORT int NqKVX835Com_SetDsp(uint32_t serial, uint8_t mode);
/* The two battery values. */
NQ_EXTERN_C NQ_EXPORT int NqKVX835Com_GetBattery(uint32_t serial, int16_t* b0, int16_t* b1);
/* The key lock byte, sent as given. */
NQ_EXTERN_C NQ_EXPORT int NqKVX835Com_SwitchLock(uint32_t serial, uint8_t lock);
/*
 * Writes the 42-byte recording table packed from a2..a19 and starts recording; each argument is
 * cut to its field's width. a2..a9 as NqKVX832Com_SetRecTblRecStart; per channel 1..3 its
 * judgement time (min), upper limit and lower limit (a10..a18; channel 1 in CO2 codes); a19 the
 * option byte (table byte 37).
 */
NQ_EXTERN_C NQ_EXPORT int NqKVX835Com_SetRecTblRecStart(uint32_t serial, int a2, int a3, int a4,
                                                        int a5, int a6, int a7, int a8, int a9,
                                                        int a10, int a11, int a12, int a13, int a14,
                                                        int a15, int a16, int a17, int a18,
                                                        int a19);
/* The 192-byte settings and recording table; written only once all three parts arrived. */
NQ_EXTERN_C NQ_EXPORT int NqKVX835Com_GetRecTbl(uint32_t serial, uint8_t* table);

/*
 * Downloads the recorded data as NqKVX832Com_GetRecData does, in records of 6 bytes (three
 * little-endian i16 values, channels 1..3; channel 1 in CO2 codes) split into three arrays of
 * maxRecords values each. Returns the number of records written to each array, or a code.
 */
NQ_EXTERN_C NQ_EXPORT int NqKVX835Com_GetRecData(uint32_t serial, int16_t* channel1,
                                                 int16_t* channel2, int16_t* channel3,
                                                 uint8_t* header, uint16_t maxRecords);
NQ_EXTERN_C NQ_EXPORT int NqKVX835Com_GetRcvStatus(uint32_t serial, uint16_t* totalBlocks,
                                                   uint16_t* receivedBlocks);
NQ_EXTERN_C NQ_EXPORT int NqKVX835Com_CancelDownload(uint32_t serial);

/* The three channel names, each a raw 16-byte field. */
NQ_EXTERN_C NQ_EXPORT int NqKVX835Com_GetChName(uint32_t serial, char* name1, char* name2,
                                                char* name3);
/* Sets them (zero-terminated, at most 16 bytes each, else -30); the fourth field goes as zeros. */
NQ_EXTERN_C NQ_EXPORT int NqKVX835Com_SetChName(uint32_t serial, const char* name1,
                                                const char* name2, const char* name3);

/* Calibration of the CO2 sensor (channel 1: a u32 and two 16-bit values) and of the temperature
 * and humidity sensor (channels 2 and 3: a u32 and four). */
NQ_EXTERN_C NQ_EXPORT int NqKVX835Com_GetCalibrationCh1(uint32_t serial, uint32_t* v0, int16_t* v1,
                                                        int16_t* v2);
NQ_EXTERN_C NQ_EXPORT int NqKVX835Com_GetCalibrationCh2Ch3(uint32_t serial, uint32_t* v0,
                                                           int16_t* v1, int16_t* v2, int16_t* v3,
                                                           int16_t* v4);
NQ_EXTERN_C NQ_EXPORT int NqKVX835Com_SetCalibrationCh1(uint32_t serial, int v0, int v1, int v2);
NQ_EXTERN_C NQ_EXPORT int NqKVX835Com_SetCalibrationCh2Ch3(uint32_t serial, int v0, int v1, int v2,
                                                           int v3, int v4);
/* A sensor's 80-byte calibration history, carried unchanged. */
NQ_EXTERN_C NQ_EXPORT int NqKVX835Com_GetHistoryCh1(uint32_t serial, uint8_t* history);
NQ_EXTERN_C NQ_EXPORT int NqKVX835Com_GetHistoryCh2Ch3(uint32_t serial, uint8_t* history);
NQ_EXTERN_C NQ_EXPORT int NqKVX835Com_SetHistoryCh1(uint32_t serial, const uint8_t* history);
NQ_EXTERN_C NQ_EXPORT int NqKVX835Com_SetHistoryCh2Ch3(uint32_t serial, const uint8_t* history);

/* Communication information, as NqKVX832Com_GetComInfo and NqKVX832Com_SetComInfo. */
NQ_EXTERN_C NQ_EXPORT int NqKVX835Com_GetComInfo(uint32_t serial, char* groupName, char* deviceName,
                                                 uint8_t* a, uint8_t* b);
NQ_EXTERN_C NQ_EXPORT int NqKVX835Com_SetComInfo(uint32_t serial, const char* groupName,
                                                 const char* deviceName, uint8_t a, uint8_t b);

/*
 * The CO2 sensor's automatic calibration, through a Modbus RTU exchange with the sensor inside
 * the logger's command 0xA6: *on is 1 when it is on, else 0. Set switches it on for on == 1 and
 * off for any other value. -22 when the sensor's answer is not what was asked for.
 */
NQ_EXTERN_C NQ_EXPORT int NqKVX835Com_GetAutoCalibSetting(uint32_t serial, int* on);
NQ_EXTERN_C NQ_EXPORT int NqKVX835Com_SetAutoCalibSetting(uint32_t serial, uint32_t on);

/* The air pressure, in whole hPa, that the logger corrects its CO2 readings for (1013 for the
 * standard atmosphere). Set: -30 for a pressure below 484 hPa or above 6264 hPa, whose
 * correction the logger cannot hold. */
NQ_EXTERN_C NQ_EXPORT int NqKVX835Com_GetAirPressureSetting(uint32_t serial, int* hPa);
NQ_EXTERN_C NQ_EXPORT int NqKVX835Com_SetAirPressureSetting(uint32_t serial, int hPa);

/*
 * The CO2 code: u16, bits 12-14 exponent e, bits 0-11 mantissa m, the value m * 2^e ppm (with
 * bit 15 set, (4096 - m) * 2^e). Normalize: a negative ppm gives 0xF000 (missing), one above the
 * largest code (524160) gives 0x7FFF. Convert: the codes 0xF000..0xF00F give -1.
 */
NQ_EXTERN_C NQ_EXPORT int NqKVX835Com_NormalizeCO2Data(int ppm);
NQ_EXTERN_C NQ_EXPORT int NqKVX835Com_ConvertCO2ToData(uint16_t code);
