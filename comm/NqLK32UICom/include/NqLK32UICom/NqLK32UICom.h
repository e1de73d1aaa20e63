#pragma once
/*
 * NqLK32UICom: the USB link to the LK-32Ui logger (illuminance and UV on channels 1 and 2,
 * temperature and humidity on channels 3 and 4), USB product id 0x0574 under NqUsbVendorId.
 * The same library as NqKVX832Com (see NqKVX832Com.h for how a logger is found, identified and
 * named by its serial, the port handling, the threads, the download and the value codes), with
 * the LK-32Ui's differences:
 *  - it links the CP210x runtime (libCP210xRuntime.so) instead of loading it by name, and does
 *    not load without it;
 *  - identification accepts a logger of any model code;
 *  - its device name has up to 32 characters, kept by the logger in two halves of 16
 *    (GetMacName and SetMacName take the place of GetComInfo and SetComInfo);
 *  - its battery reply has two values, and SwitchLock takes only 0 or 1.
 *
 * Results: 0 (or a count) on success, a negative NqLk32UiComResult on failure. Arguments are
 * checked first: a bad one gives NQLK32UICOM_BAD_ARGUMENT before the logger is looked up or any
 * port is opened. Outputs are written only when the call succeeds (GetFirmVersion: see
 * NqKVX832Com_GetFirmVersion).
 */
#include <stdint.h>

#include "nq/export.h"

enum NqLk32UiComResult {
    NQLK32UICOM_OK = 0,
    NQLK32UICOM_NOT_IDENTIFIED = -2,   /* serial not identified, or its port cannot be opened */
    NQLK32UICOM_BUSY = -3,             /* the port stayed in use over three attempts */
    NQLK32UICOM_SEND_FAILED = -4,      /* the request could not be written */
    NQLK32UICOM_BAD_LENGTH = -5,       /* the reply is not as long as the command's reply */
    NQLK32UICOM_NO_REPLY = -6,         /* no reply, or it does not start with 0x01 */
    NQLK32UICOM_OTHER_COMMAND = -7,    /* the reply answers another command */
    NQLK32UICOM_REFUSED = -8,          /* the logger refused the request (0x15) */
    NQLK32UICOM_RECORDING = -9,        /* the logger is recording and refuses (0x09) */
    NQLK32UICOM_BAD_STATUS = -10,      /* any other status byte */
    NQLK32UICOM_LENGTH_MISMATCH = -11, /* the reply's length field disagrees with its size */
    NQLK32UICOM_BAD_SUM = -12,         /* the reply's byte sum is wrong */
    NQLK32UICOM_BAD_SEQUENCE = -13,    /* a download block out of sequence */
    NQLK32UICOM_NO_SENSOR = -14,       /* the external sensor does not answer (0x35) */
    NQLK32UICOM_CANCELLED = -15,       /* the download was cancelled */
    NQLK32UICOM_SWITCHED_OFF = -20,    /* the bridge's latch says the logger is off */
    NQLK32UICOM_LATCH_FAILED = -21,    /* the bridge's latch could not be read */
    NQLK32UICOM_BAD_ARGUMENT = -30,    /* an argument out of range, or a null pointer */
    NQLK32UICOM_NO_DATA = -31,         /* the logger holds no recorded data */
    NQLK32UICOM_NO_MEMORY = -32,       /* no memory for a new logger entry or the download;
                                          GetRcvStatus, CancelDownload: logger not identified */
    NQLK32UICOM_NOT_RUNNING = -33,     /* GetRcvStatus: no download running */
    NQLK32UICOM_INTERNAL = -99,        /* anything else; never expected */
};

#define NQLK32UICOM_TABLE_SIZE 192       /* NqLoggerTable */
#define NQLK32UICOM_MAC_NAME_SIZE 32     /* the device name field */
#define NQLK32UICOM_CHANNEL_NAME_SIZE 16 /* one channel name */
#define NQLK32UICOM_HISTORY_SIZE 80      /* a sensor's calibration history */
#define NQLK32UICOM_MAX_RECORDS 8000     /* most records GetRecData takes */

NQ_EXTERN_C NQ_EXPORT int NqLk32UiCom_IsConnect(uint8_t* flags, int count);

/*
 * Identifies the logger on COM port `port`: bridge latch, settings table, serial recorded with
 * the port; any model code is accepted. Outputs: the serial, the model code, and the 32-byte
 * name field: characters 0..15 at 0, 16..31 at 16, each half zero-filled after its characters
 * (a double-byte character that would not fit whole in its half is dropped); a name of 32
 * characters has no terminator. Returns 0; -2, -3, -4..-14, -20, -21, -30, -32.
 */
NQ_EXTERN_C NQ_EXPORT int NqLk32UiCom_GetConctMachInfo(int port, uint32_t* serial,
                                                       uint16_t* modelCode, char* name);

/* Every call below takes the serial of an identified logger first; -2 for an unknown one. */

/* The device name as the logger keeps it, into a 32-byte field; no terminator is added. */
NQ_EXTERN_C NQ_EXPORT int NqLk32UiCom_GetMacName(uint32_t serial, char* name);
/* Sets the device name: 1..32 bytes (else -30); characters 16.. go to the second half. */
NQ_EXTERN_C NQ_EXPORT int NqLk32UiCom_SetMacName(uint32_t serial, const char* name);

/* The two battery values. */
NQ_EXTERN_C NQ_EXPORT int NqLk32UiCom_GetBattery(uint32_t serial, int16_t* b0, int16_t* b1);
/* The key lock, 0 or 1 (else -30). */
NQ_EXTERN_C NQ_EXPORT int NqLk32UiCom_SwitchLock(uint32_t serial, uint8_t lock);

/* As the NqKVX832Com functions of the same names. */
NQ_EXTERN_C NQ_EXPORT int NqLk32UiCom_GetRadioCommSettings(uint32_t serial, int* a, int* b);
NQ_EXTERN_C NQ_EXPORT int NqLk32UiCom_SetRadioCommSettings(uint32_t serial, int a, int b);
NQ_EXTERN_C NQ_EXPORT int NqLk32UiCom_RecStop(uint32_t serial);
NQ_EXTERN_C NQ_EXPORT int NqLk32UiCom_GetCurrent(uint32_t serial, int16_t* v1, int16_t* v2,
                                                 int16_t* v3, int16_t* v4, int16_t* v5,
                                                 int16_t* v6);
NQ_EXTERN_C NQ_EXPORT int NqLk32UiCom_GetRecNum(uint32_t serial, uint16_t* count);
NQ_EXTERN_C NQ_EXPORT int NqLk32UiCom_GetMacCode(uint32_t serial, uint16_t* code);
NQ_EXTERN_C NQ_EXPORT int NqLk32UiCom_GetFirmVersion(uint32_t serial, uint16_t* version0,
                                                     uint16_t* version2, uint16_t* version1,
                                                     uint16_t* version3, uint32_t* word2,
                                                     uint32_t* word1, uint32_t* word3);
NQ_EXTERN_C NQ_EXPORT int NqLk32UiCom_SetUnit(uint32_t serial, uint8_t unit);
NQ_EXTERN_C NQ_EXPORT int NqLk32UiCom_SetDsp(uint32_t serial, uint8_t selection, uint8_t mask);
NQ_EXTERN_C NQ_EXPORT int NqLk32UiCom_SetRecTblRecStart(uint32_t serial, int a2, int a3, int a4,
                                                        int a5, int a6, int a7, int a8, int a9,
                                                        int a10, int a11, int a12, int a13, int a14,
                                                        int a15, int a16, int a17, int a18, int a19,
                                                        int a20, int a21, int a22, int a23);
NQ_EXTERN_C NQ_EXPORT int NqLk32UiCom_GetRecTbl(uint32_t serial, uint8_t* table);
NQ_EXTERN_C NQ_EXPORT int NqLk32UiCom_GetChName(uint32_t serial, char* name1, char* name2,
                                                char* name3, char* name4);
NQ_EXTERN_C NQ_EXPORT int NqLk32UiCom_SetChName(uint32_t serial, const char* name1,
                                                const char* name2, const char* name3,
                                                const char* name4);
NQ_EXTERN_C NQ_EXPORT int NqLk32UiCom_GetCalibrationIU(uint32_t serial, uint32_t* v0, int16_t* v1,
                                                       int16_t* v2, int16_t* v3, int16_t* v4);
NQ_EXTERN_C NQ_EXPORT int NqLk32UiCom_GetCalibrationTH(uint32_t serial, uint32_t* v0, int16_t* v1,
                                                       int16_t* v2, int16_t* v3, int16_t* v4);
NQ_EXTERN_C NQ_EXPORT int NqLk32UiCom_SetCalibrationIU(uint32_t serial, int v0, int v1, int v2,
                                                       int v3, int v4);
NQ_EXTERN_C NQ_EXPORT int NqLk32UiCom_SetCalibrationTH(uint32_t serial, int v0, int v1, int v2,
                                                       int v3, int v4);
NQ_EXTERN_C NQ_EXPORT int NqLk32UiCom_GetHistoryIU(uint32_t serial, uint8_t* history);
NQ_EXTERN_C NQ_EXPORT int NqLk32UiCom_GetHistoryTH(uint32_t serial, uint8_t* history);
NQ_EXTERN_C NQ_EXPORT int NqLk32UiCom_SetHistoryIU(uint32_t serial, const uint8_t* history);
NQ_EXTERN_C NQ_EXPORT int NqLk32UiCom_SetHistoryTH(uint32_t serial, const uint8_t* history);

NQ_EXTERN_C NQ_EXPORT int NqLk32UiCom_GetRecData(uint32_t serial, int16_t* channel1,
                                                 int16_t* channel2, int16_t* channel3,
                                                 int16_t* channel4, uint8_t* header,
                                                 uint16_t maxRecords);
NQ_EXTERN_C NQ_EXPORT int NqLk32UiCom_GetRcvStatus(uint32_t serial, uint16_t* totalBlocks,
                                                   uint16_t* receivedBlocks);
NQ_EXTERN_C NQ_EXPORT int NqLk32UiCom_CancelDownload(uint32_t serial);

NQ_EXTERN_C NQ_EXPORT int NqLk32UiCom_NormalizeIllumiData(double value);
NQ_EXTERN_C NQ_EXPORT int NqLk32UiCom_NormalizeIntegIlmData(double value);
NQ_EXTERN_C NQ_EXPORT int NqLk32UiCom_NormalizeUvData(double value);
NQ_EXTERN_C NQ_EXPORT int NqLk32UiCom_NormalizeIntegUvData(double value);
NQ_EXTERN_C NQ_EXPORT double NqLk32UiCom_ConvertIllumiToData(uint16_t code, char* text,
                                                             char* shortText);
NQ_EXTERN_C NQ_EXPORT double NqLk32UiCom_ConvertUvToData(uint16_t code, char* text);
NQ_EXTERN_C NQ_EXPORT double NqLk32UiCom_ConvertIntegIlmToData(uint16_t code, char* text,
                                                               char* shortText);
NQ_EXTERN_C NQ_EXPORT double NqLk32UiCom_ConvertIntegUvToData(uint16_t code, char* text,
                                                              char* shortText);
