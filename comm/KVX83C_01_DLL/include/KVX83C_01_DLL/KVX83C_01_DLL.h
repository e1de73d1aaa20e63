#pragma once
/*
 * KVX83C_01_DLL: the collector's serial protocol. The collector manager talks to a KVX844DC
 * collector (and to the older loggers of the same family) through it over a COM port, one
 * logger-frame request and one reply at a time.
 *
 * State: the library keeps one set of global state per process: the COM port and baud rate for
 * the next open, the open port, the error state, the cancel flag and the receive record
 * NqRecvAllData. A command sequence begins with DllInitFunc and ends with DllEndFunc; each
 * command opens the port when it is not open (with a 0x00 wake-up byte, 20 ms before and after,
 * ahead of the first request) and closes it at its end unless said otherwise below.
 *
 * Results: every command returns 1 on success and 0 on failure; the cause of a failure is left
 * in the error state (KVXErrState), read with GetLastErrState. The error state stays until the
 * next command changes it, ClearError or DllInitFunc.
 *
 * Buffers: the data-set list and the download buffer are allocated in the low 2 GiB of the
 * address space, so that the 32-bit address fields of NqRecvAllData hold their real addresses
 * and a caller's copy of the record can follow them. Every buffer allocated since the last
 * DllEndFunc stays valid until the next DllEndFunc, which releases them all; DllInitFunc only
 * forgets them (clears the record's address fields).
 *
 * Threads: one command at a time, from one thread at a time; the library takes no locks. Each
 * reply is read by a short-lived reader thread while the calling thread waits for it. Waiting
 * for room in the port's output queue, the library dispatches the calling thread's pending
 * window events (nq/pump.h), so an event handler of the caller may run inside a command; it must
 * not start another command of this library.
 */
#include <stddef.h>
#include <stdint.h>

#include "nq/export.h"

/* Error states. KVX_ERR_NONE means no error; the values are fixed by the interface. */
enum KVXErrState {
    KVX_ERR_NONE = 1,
    KVX_ERR_BAD_REPLY = -101, /* no 0x01 and command echo; a first stage neither 0x06 nor
                                 0x15; a reply announcing more than its buffer holds */
    KVX_ERR_TIMEOUT = -102,   /* the reply did not come within its timing class */
    KVX_ERR_READ = -106,      /* a read of the port failed */
    KVX_ERR_WRITE = -107,     /* writing to the port failed */
    KVX_ERR_CLOSE = -108,     /* closing the port failed, or the handle is not this library's */
    KVX_ERR_OPEN = -109,      /* opening the port failed */
    KVX_ERR_SUM = -110,       /* checksum mismatch */
    KVX_ERR_NOT_ACKNOWLEDGED = -111, /* status not 0x06, wrong result byte, a block not stored */
    KVX_ERR_CANCELLED = -112,        /* the cancel flag was set */
    KVX_ERR_REFUSED = -113,          /* the collector refused (status 0x15) */
    KVX_ERR_STATUS_09 = -114,        /* status 0x09 to a header command */
    KVX_ERR_RESULT_2 = -115,         /* result byte 2 in a short status reply */
    KVX_ERR_NO_RECORDS = -116,       /* result byte 4, or a data header without records */
    KVX_ERR_RESULT_1 = -117,         /* result byte 1 in a short status reply */
    KVX_ERR_STATUS_1F = -118,        /* status 0x1F to the monitor data command */
    KVX_ERR_NO_MEMORY = -119,        /* no buffer could be had in the low 2 GiB */
};

/*
 * A port handle: the port's descriptor, always 3 or above while open. Three values mean "not
 * open": 0 (after DllInitFunc), -1 (the invalid handle) and 0x7FFFFFFF (after every close).
 */
typedef int32_t KVXHandle;
#define KVX_HANDLE_NONE ((KVXHandle)0)
#define KVX_HANDLE_INVALID ((KVXHandle)-1)
#define KVX_HANDLE_CLOSED ((KVXHandle)0x7FFFFFFF)

/* Line settings of KVXGetStatus and KVXSetStatus. */
typedef struct KVXLineSettings {
    uint32_t baudRate;
    uint8_t byteSize; /* data bits: 8 */
    uint8_t parity;   /* 0: none */
    uint8_t stopBits; /* 0: one stop bit */
    uint8_t reserved;
} KVXLineSettings;

/*
 * NqRecvAllData: the receive record, 645,004 bytes, little-endian, zero-filled by DllInitFunc.
 * Callers copy it whole after a command and read fields of their copy. The two address fields
 * are 32-bit addresses of library buffers (valid until DllEndFunc); NqRecvAllDataPointer turns
 * one into a pointer.
 *
 *   offset  size  content                                        written by
 *   52      4     address of the data-set list, 2 bytes an entry DataNameListCheck
 *                 in the order of the reply (big-endian model codes as the collector sends them)
 *   56      2     number of entries in that list                 DataNameListCheck
 *   60      4     byte count of the data set to download         InitDataGet
 *   64      516   raw data-set header as received (cut to 516;   header commands
 *                 the rest of the area zero); header byte h is at 64 + h
 *   580     260   header of model code 1096, rearranged          header commands
 *   840     196   header of model code 1111, rearranged          header commands
 *   1036    192   header bytes 64..255 of model code 1127        header commands
 *                 (the KVX-832's NqLoggerTable)
 *   1228    192   header bytes 64..255 of model code 1124        header commands
 *   1420    64    data-set header in one form for every model    header commands
 *                 (NQRECV_HDR_* offsets below)
 *   1484    76    fields of the 64-byte header replies           (catalogue commands)
 *   1562    70    header of model code 8948, rearranged          header commands
 *   1632    4     address of the download buffer                 InitDataGet
 *   1636    2     machine code (u16)                             MachineCodeGet
 *   1640    1     machine code reply, data byte 3                MachineCodeGet
 *   1712    1     machine code reply, data byte 2                MachineCodeGet
 *   635498  9     memo: 8-byte value, then the flag byte         MemoCheck mode 1
 * Bytes not listed belong to commands outside this header and stay as DllInitFunc left them.
 */
typedef struct NqRecvAllData {
    uint8_t reserved0[52];
    uint32_t dataSetList;  /* 52 */
    uint16_t dataSetCount; /* 56 */
    uint8_t reserved58[2];
    uint32_t downloadByteCount; /* 60 */
    uint8_t rawHeader[516];     /* 64 */
    uint8_t header1096[260];    /* 580 */
    uint8_t header1111[196];    /* 840 */
    uint8_t header1127[192];    /* 1036 */
    uint8_t header1124[192];    /* 1228 */
    uint8_t dataSetHeader[64];  /* 1420 */
    uint8_t shortHeader[76];    /* 1484 */
    uint8_t reserved1560[2];
    uint8_t header8948[70];   /* 1562 */
    uint32_t downloadBuffer;  /* 1632 */
    uint8_t machineCode[4];   /* 1636; 1638 and 1639 belong to the catalogue commands */
    uint8_t machineCodeByte3; /* 1640 */
    uint8_t reserved1641[71];
    uint8_t machineCodeByte2; /* 1712 */
    uint8_t reserved1713[633785];
    uint8_t memo[9]; /* 635498 */
    uint8_t reserved635507[9497];
} NqRecvAllData;

#define NQRECVALLDATA_SIZE 645004

/* Offsets inside dataSetHeader (record offset 1420), with the raw header byte each comes from. */
#define NQRECV_HDR_MODEL_CODE 0     /* u16 <- raw 2 */
#define NQRECV_HDR_INTERVAL 2       /* u16 <- raw 4, seconds */
#define NQRECV_HDR_GROUP_NAME 4     /* 8 bytes <- raw 6, then a zero byte */
#define NQRECV_HDR_UNIT_NAME 13     /* 8 bytes <- raw 14, then a zero byte */
#define NQRECV_HDR_START_TIME 24    /* u32 <- raw 22 */
#define NQRECV_HDR_LAST_TIME 28     /* u32 <- raw 26 */
#define NQRECV_HDR_CHANNEL_TYPES 32 /* 2 bytes <- raw 30 */
#define NQRECV_HDR_BLOCK_FORM 34    /* <- raw 32 */
#define NQRECV_HDR_RECORD_MODE 35   /* <- raw 33 */
#define NQRECV_HDR_START_METHOD 36  /* <- raw 34 */
#define NQRECV_HDR_FLAGS 37         /* <- raw 35 */
#define NQRECV_HDR_LIMITS 40        /* 4 x u16 <- raw 38 */
#define NQRECV_HDR_UNIT_NAME8 48    /* 8 bytes <- raw 46 (DataListHeaderGet only) */
#define NQRECV_HDR_COLLECTED 56     /* u32 <- raw 54 */
#define NQRECV_HDR_BYTE_COUNT 60    /* u16 <- raw 60 */
#define NQRECV_HDR_RAW62 62         /* u16 <- raw 62 (InitDataGet only) */

#ifdef __cplusplus
#include <cstddef>
#include <type_traits>
static_assert(sizeof(NqRecvAllData) == NQRECVALLDATA_SIZE);
static_assert(std::is_trivially_copyable_v<NqRecvAllData>);
static_assert(offsetof(NqRecvAllData, dataSetList) == 52);
static_assert(offsetof(NqRecvAllData, dataSetCount) == 56);
static_assert(offsetof(NqRecvAllData, downloadByteCount) == 60);
static_assert(offsetof(NqRecvAllData, rawHeader) == 64);
static_assert(offsetof(NqRecvAllData, header1096) == 580);
static_assert(offsetof(NqRecvAllData, header1111) == 840);
static_assert(offsetof(NqRecvAllData, header1127) == 1036);
static_assert(offsetof(NqRecvAllData, header1124) == 1228);
static_assert(offsetof(NqRecvAllData, dataSetHeader) == 1420);
static_assert(offsetof(NqRecvAllData, shortHeader) == 1484);
static_assert(offsetof(NqRecvAllData, header8948) == 1562);
static_assert(offsetof(NqRecvAllData, downloadBuffer) == 1632);
static_assert(offsetof(NqRecvAllData, machineCode) == 1636);
static_assert(offsetof(NqRecvAllData, machineCodeByte3) == 1640);
static_assert(offsetof(NqRecvAllData, machineCodeByte2) == 1712);
static_assert(offsetof(NqRecvAllData, memo) == 635498);
#endif

/* The buffer an address field of the record names; null for 0. */
static inline uint8_t* NqRecvAllDataPointer(uint32_t address) {
    return (uint8_t*)(uintptr_t)address;
}

/* ---- Sequence ---------------------------------------------------------------------------- */

/*
 * Starts a command sequence: closes a port the library still holds, zero-fills NqRecvAllData
 * (the buffers it pointed to stay allocated until DllEndFunc), sets the error state to 1, clears
 * the cancel flag and stores the port number and baud rate for the next open. Returns the port.
 */
NQ_EXTERN_C NQ_EXPORT int DllInitFunc(int port, int baudRate);
/*
 * Ends a sequence: releases every data-set list and download buffer allocated since the last
 * DllEndFunc, clears the record's two address fields and closes the port when it is open.
 */
NQ_EXTERN_C NQ_EXPORT void DllEndFunc(void);
NQ_EXTERN_C NQ_EXPORT int GetLastErrState(void);
NQ_EXTERN_C NQ_EXPORT void ClearError(void);       /* error state = 1 */
NQ_EXTERN_C NQ_EXPORT void ClearCancellFlag(void); /* cancel flag = 0 */
/* The library's one receive record; its contents change with every command. */
NQ_EXTERN_C NQ_EXPORT NqRecvAllData* GetRecvAllData(void);
/* Baud rate for the next open by code: 0 19,200, 1 9,600, 2 4,800, 3 2,400; other codes leave
 * it. Returns the code. */
NQ_EXTERN_C NQ_EXPORT int BaudRateSet(int code);
/* Baud rate for the next open; returns it. */
NQ_EXTERN_C NQ_EXPORT int BaudRateSetA(int baudRate);
/* Closes the library's port: 1; 0 when it was not open. */
NQ_EXTERN_C NQ_EXPORT int CloseComm(void);
/* Writes the single byte 0x01 to the open port: 1; 0 when the port is not open. */
NQ_EXTERN_C NQ_EXPORT int Wr_Send_BreakCommand(void);

/* ---- Port primitives --------------------------------------------------------------------- */

/*
 * Opens COM`port` exclusively at the stored baud rate, 8N1, reads returning at once, writes
 * waiting up to 1000 ms, and keeps it as the library's port (a port the library held before is
 * closed first). The queue sizes are accepted for the interface's sake; the driver keeps its own.
 * Returns the handle, or KVX_HANDLE_CLOSED with error state -109.
 */
NQ_EXTERN_C NQ_EXPORT KVXHandle KVXOpenComm(int port, int inQueue, int outQueue);
/*
 * Discards both queues, closes the port and sets *handle to KVX_HANDLE_CLOSED: 1. Only the
 * library's own open port can be closed; for any other handle, or a failed close: 0, -108.
 */
NQ_EXTERN_C NQ_EXPORT int KVXCloseComm(KVXHandle* handle);
/*
 * Waits (dispatching the calling thread's events, at most 1000 ms) until the port's output
 * queue has room, then writes: the byte count written, or -107 (error state -107). Only the
 * library's open port is accepted.
 */
NQ_EXTERN_C NQ_EXPORT int KVXWriteComm(KVXHandle handle, const uint8_t* bytes, int length);
/* One read that returns at once: the byte count (0 when nothing was there), or -106. */
NQ_EXTERN_C NQ_EXPORT int KVXReadComm(KVXHandle handle, uint8_t* buffer, int length);
/* which 0 discards the output queue, 1 the input queue, other values do nothing: 1; 0 when the
 * handle is not the library's open port or the driver refused. */
NQ_EXTERN_C NQ_EXPORT int KVXFlushComm(KVXHandle handle, int which);
/* Reads or applies the line settings (8 data bits, no parity, one stop bit only): 1, or 0. */
NQ_EXTERN_C NQ_EXPORT int KVXGetStatus(KVXHandle handle, KVXLineSettings* settings);
NQ_EXTERN_C NQ_EXPORT int KVXSetStatus(KVXHandle handle, const KVXLineSettings* settings);

/* ---- Data sets --------------------------------------------------------------------------- */

/* Reads the machine code (1144 for the KVX844DC) to record 1636, and data bytes 3 and 2 of the
 * reply to 1640 and 1712. */
NQ_EXTERN_C NQ_EXPORT int MachineCodeGet(void);
/*
 * mode 0: writes the first 8 bytes of `buffer` into the collector's memo. mode 1: reads the memo
 * (8 bytes and a flag byte) to record 635498. Any other mode is sent as the read request and
 * stores nothing. buffer may be null except for mode 0.
 */
NQ_EXTERN_C NQ_EXPORT int MemoCheck(int mode, const uint8_t* buffer);
/* Sends command 0x1E with the value, high byte first. */
NQ_EXTERN_C NQ_EXPORT int ReqCommand(uint16_t value);
/* Reads the list of data sets: a new list buffer at record 52 and its count at 56. */
NQ_EXTERN_C NQ_EXPORT int DataNameListCheck(void);
/*
 * Reads data set `index`'s header into the record (raw header, common header, model block).
 * The port is closed at the end only when closeFlag is not 0.
 */
NQ_EXTERN_C NQ_EXPORT int DataListHeaderGet(uint8_t index, int closeFlag);
/*
 * Prepares the download of data set `index`: reads its header as DataListHeaderGet, sets
 * *count and record 60 to its byte count and allocates a zero-filled download buffer of
 * ceil(count / 1024) x 1024 bytes (record 1632). When the header read fails, *count keeps its
 * value, nothing is allocated and the record's address field is left as it was. Closes the port.
 */
NQ_EXTERN_C NQ_EXPORT int InitDataGet(int* count, uint8_t index);
/*
 * Fetches one block of blockLength bytes (mode 0: the next block, mode 1: the last block again;
 * any other mode sends sub byte 0) and stores it at 1024 x blockIndex in the download buffer. A
 * block that would lie outside the download buffer, one whose reply would not fit the 4,096-byte
 * reply buffer, and any block with no download prepared are refused before anything is sent
 * (-111). A reply that fails its checks stores nothing. The port is left open.
 */
NQ_EXTERN_C NQ_EXPORT int DataListGetOneCycle(int blockLength, int blockIndex, int mode);
/*
 * Deletes data set `index`: waits for the acceptance, then for the completion reply (up to 45
 * reads of about 5 s each, 1 s apart after each that timed out).
 */
NQ_EXTERN_C NQ_EXPORT int DataDelete(uint8_t index, uint8_t sub);

/* ==== The command catalogue ================================================================ */
/*
 * The rest of the library's commands: the older loggers' recording control, header, memo and
 * adjustment commands, the collector's unit lists, monitor outputs and clock setting, the
 * 0x11 data family and the radio commands. Each follows the pattern above: the request is sent
 * (the port opened and woken up when it is not open), the reply read with the timing class of
 * its command and checked, its values stored into NqRecvAllData, the port closed; 1 on success,
 * 0 with the error state on failure. Stored values are meaningful only after a result of 1.
 *
 * Where the record takes the values (absolute offsets; widths in bytes; little-endian). A store
 * is cut to its area; a value that a two-stage reply is too short to carry is left as it was.
 */
#define NQRECV_AT_DATA_COUNT 60          /* 2: K8GetDataCount; Wr_Remote_Data_Get progress */
#define NQRECV_AT_SHORT_HEADER 1484      /* 74: fields of the 64-byte headers (below) */
#define NQRECV_AT_COMMON_BYTE_COUNT 1552 /* 2: Common_GetDataHeader's byte count */
#define NQRECV_AT_HEADER_BYTE 1560       /* 1: K8HeaderGetByte */
#define NQRECV_AT_MACHINE_CODE_EXT 1638  /* 2: K8MachineCodeGet data bytes 4, 5 */
#define NQRECV_AT_COMMON_LIST 1642       /* 2: Common_DataListGet data bytes 2-3 */
#define NQRECV_AT_COMMON_MCODE 1646      /* 2: Common_MCodeGet data bytes 2-3 */
#define NQRECV_AT_RADIO_TEMP 1648        /* 2: Wr_Temp_Get types 0, 1: data bytes 2, 3 */
#define NQRECV_AT_TEMPL_UNIT 1650        /* 1: Common_TemplUnitSet */
#define NQRECV_AT_FREQ_CHANNELS 1651     /* 61: FreqChannelGet's data */
#define NQRECV_AT_MONITOR_OUT 1712       /* 1: MonitorWOutRead (also MachineCodeGet) */
#define NQRECV_AT_CURRENT 635508         /* 2: K8CrntDataGet */
#define NQRECV_AT_MACHINE_NAME 635512    /* 256: K8MachineNameGet, text and a zero byte */
#define NQRECV_AT_GROUP_LIST 635768      /* 4: address of GroupListGet's 9-byte entries */
#define NQRECV_AT_GROUP_COUNT 635772     /* 2: their number */
#define NQRECV_AT_MACHINE_LIST 635776    /* 4: address of MachineListGet's 9-byte entries */
#define NQRECV_AT_MACHINE_COUNT 635780   /* 2: their number */
#define NQRECV_AT_COUNT_MODE 635782      /* 1: SetMachineCountMode, FreqChannelGet */
#define NQRECV_AT_SCAN 635784            /* 250 x 32: Wr_Remote_RealScan entries */
#define NQRECV_SCAN_ENTRIES 250
#define NQRECV_AT_LIMIT_DATA 643784        /* 1: WRLimitData */
#define NQRECV_AT_RADIO_TEMP_DETAIL 643788 /* 32: Wr_Temp_Get types 0x10, 0x11 */
#define NQRECV_AT_PROGRESS 643820          /* 2: Wr_Remote_Data_Get progress, first word */
#define NQRECV_AT_RADIO_D1 643822          /* 1: data byte 1 of the last radio reply */
#define NQRECV_AT_RADIO_D2 643823          /* 1: data byte 2 of the last progress reply */
#define NQRECV_AT_SEARCH 643824            /* 256: Wr_Remote_Search result */
#define NQRECV_AT_REC_START 644080         /* 512: Wr_Rec_Start result */
#define NQRECV_AT_RADIO_MEMO 644592        /* 64: Wr_Memo_Read */
#define NQRECV_AT_MONITOR 644656           /* 2 x 36: MonitorDataRead entries */
#define NQRECV_AT_MEMO_ALL 644728          /* 64: K8MemoGetAll */
#define NQRECV_AT_ARM_TIME 644792          /* 4: K8GetArmTime */
#define NQRECV_AT_CRT_DATA 644796          /* 2 + 2: K8GetCrtData */
#define NQRECV_AT_TREND 644800             /* 3: Common_TrendTemplGet d4, d5, then 1 = valid */
#define NQRECV_AT_SR_NUMBER 644804         /* 4: K8SRNumberGet (a zero byte when shorter) */
#define NQRECV_AT_SEC_ID 644808            /* 2: K8iGetSecID */
#define NQRECV_AT_IRDA 644810              /* 1: K8iGetIrDA; K8iGetEEPROM data byte 22 */
#define NQRECV_AT_EEPROM_TEST 644811       /* 1: K8iGetEEPROMTest */
#define NQRECV_AT_USER_MEMO_BYTE 644812    /* 1: K8iGetUserMemo */
#define NQRECV_AT_USER_MEMO 644813         /* 64: K8iGetUserMemoAll */
#define NQRECV_AT_EEPROM 644878            /* 6: K8iGetEEPROM d52-53, d51, d54, d55, d62 */
#define NQRECV_AT_ADJ 644884               /* 3 x 4: K88iGetAdj */
#define NQRECV_AT_ADJ_HIST 644896          /* 40: K88iGetAdjHist */
#define NQRECV_AT_APL_MEMO 644936          /* 64: K88iAplMemoGetAll */
#define NQRECV_AT_SENSOR 645000            /* K88iGetSensor: d2 at 645000, d3 at 645002 */

/* The record's byte at `offset`, for the areas above. */
static inline const uint8_t* NqRecvAllDataAt(const NqRecvAllData* record, size_t offset) {
    return (const uint8_t*)record + offset;
}

/*
 * The 64-byte header of the older loggers (header block of 0x3D and 0x54; replies of 0x55,
 * 0x40 and 0x44): d0-d1 u16, d2-d9 and d10-d17 two 8-byte names, d18-d31 a 14-byte time text,
 * bytes d32..d62 settings. A header reply goes unchanged to record 64..127 and is spread over
 * 1484..1557: 1484 (2) <- d0, 1486 (4) <- d2, 1490 (4) <- d6, 1495 (4) <- d10, 1499 (4) <- d14,
 * 1504 (4) <- d18, 1508 (4) <- d22, 1512 (4) <- d26, 1516 (2) <- d30, 1519 <- d32, 1520 <- d33,
 * 1521 <- d34, 1522 <- d35, 1524 (2) <- d36, 1528 (4) <- d38, 1532 (4) <- d42, 1536 (4) <- d44,
 * 1540 <- d48, 1541 <- d49, 1542 <- d50, 1543 <- d53, 1544 (2) <- d51, 1546 (2) <- d53,
 * 1548 <- d55, 1549 <- d56, 1550 <- d57, 1552 (2) <- d58, 1554 (2) <- d60, 1556 (2) <- d62.
 */

/* ---- Recording, header and memo of the older loggers -------------------------------------- */

NQ_EXTERN_C NQ_EXPORT int K8RecStart(void); /* 0x30 */
/* 0x31: d0 = value bits 0-7, d1 = bits 8-15, d2 = (value >> 12) & 0xF0. */
NQ_EXTERN_C NQ_EXPORT int K8RevRecStart(uint32_t value);
NQ_EXTERN_C NQ_EXPORT int K8RecStop(void);      /* 0x32 */
NQ_EXTERN_C NQ_EXPORT int K8CrntDataGet(void);  /* 0x33: 2 bytes to 635508 */
NQ_EXTERN_C NQ_EXPORT int K8GetDataCount(void); /* 0x34: u16 to record 60 */
/* 0x35 sub 1 (K88iMachineCodeGet: the caller's sub): d0, d1 to 1636, 1637; d4, d5 to 1638, 1639. */
NQ_EXTERN_C NQ_EXPORT int K8MachineCodeGet(void);
NQ_EXTERN_C NQ_EXPORT int K88iMachineCodeGet(uint8_t sub);
NQ_EXTERN_C NQ_EXPORT int K8MachineNameGet(void);  /* 0x36: text to 635512 */
NQ_EXTERN_C NQ_EXPORT int K8SRNumberGet(void);     /* 0xB3: to 644804 */
NQ_EXTERN_C NQ_EXPORT int K8UnitSet(uint8_t unit); /* 0x37 */
/* 0x38; KVXDisplayChange is the same command under its other name. */
NQ_EXTERN_C NQ_EXPORT int K89PT_SelectSensor(uint8_t value);
NQ_EXTERN_C NQ_EXPORT int KVXDisplayChange(uint8_t value);
/*
 * 0x3D: starts recording with a header block built from the arguments: d0-d1 = a1; d2-d9 the
 * 8 bytes at name1; d10-d17 the 8 bytes at name2; d18-d31 the 14 bytes at time14; d32 = a5;
 * d33 = a6; d42 = a7; d43 = a8; d48 = a9; d49 = a10; d50 = a11; d53-d54 = a12; d51-d52 = a13;
 * d55 = a14; d58-d61 = a15; d56 = a16; d62 = a17. A null pointer sends zeros in its place.
 */
NQ_EXTERN_C NQ_EXPORT int K8DataSetStart(uint16_t a1, const uint8_t* name1, const uint8_t* name2,
                                         const uint8_t* time14, uint8_t a5, uint8_t a6, uint8_t a7,
                                         uint8_t a8, uint8_t a9, uint8_t a10, uint8_t a11,
                                         uint16_t a12, uint16_t a13, uint8_t a14, uint32_t a15,
                                         uint8_t a16, uint8_t a17);
/* 0x3D with the caller's 64-byte header block (null: nothing is sent, -107). */
NQ_EXTERN_C NQ_EXPORT int DataSetStart_LK88i(const uint8_t* block64);
/*
 * Reads the current header (K8InitDataGet mode 0, count 0, which also prepares a download),
 * lays the arguments over it and sends it with 0x3D: d0-d1 = a1; d2-d9 the 8 bytes at id8;
 * d18-d31 the 14 bytes at time14; d33 = a4; d35 = a5; d42 = a6; d43 = a7; d48 = a8;
 * d49-d50 = a9; d51-d52 = a10; d53-d54 = a11; d55 = a12; d56 = a13; d57 = a14; d58-d61 = a15.
 */
NQ_EXTERN_C NQ_EXPORT int K8DataSetStart_LK8S(uint16_t a1, const uint8_t* id8,
                                              const uint8_t* time14, uint8_t a4, uint8_t a5,
                                              uint8_t a6, uint8_t a7, uint8_t a8, uint16_t a9,
                                              uint16_t a10, uint16_t a11, uint8_t a12, uint8_t a13,
                                              uint8_t a14, uint32_t a15);
NQ_EXTERN_C NQ_EXPORT int K8ComReq(uint16_t value); /* 0x3E: high byte, low byte */
NQ_EXTERN_C NQ_EXPORT int K8ComCancel(void);        /* 0x3F */
NQ_EXTERN_C NQ_EXPORT int K8HeaderWriteReq(void);   /* 0x50 */
/* 0x52: d0 = index, d2 = value. A logger busy recording answers status 0x09: -114. */
NQ_EXTERN_C NQ_EXPORT int K8HeaderSetByte(uint8_t index, uint8_t value);
NQ_EXTERN_C NQ_EXPORT int K8HeaderGetByte(uint8_t index); /* 0x53: the byte to 1560 */
/* 0x54 with the header block of K8DataSetStart's first 15 arguments; status 0x09: -114. */
NQ_EXTERN_C NQ_EXPORT int K8HeaderSetAll(uint16_t a1, const uint8_t* name1, const uint8_t* name2,
                                         const uint8_t* time14, uint8_t a5, uint8_t a6, uint8_t a7,
                                         uint8_t a8, uint8_t a9, uint8_t a10, uint8_t a11,
                                         uint16_t a12, uint16_t a13, uint8_t a14, uint32_t a15);
NQ_EXTERN_C NQ_EXPORT int K8HeaderGetAll(void); /* 0x55: the 64-byte header */
/* 0x54 with the caller's 64 bytes (null: -107); status 0x09: -114. */
NQ_EXTERN_C NQ_EXPORT int K8WriteSetTable(const uint8_t* block64);
NQ_EXTERN_C NQ_EXPORT int K8MemoSetAll(const uint8_t* block64); /* 0x58 (null: -107) */
NQ_EXTERN_C NQ_EXPORT int K8MemoGetAll(void);                   /* 0x59: 64 bytes to 644728 */
NQ_EXTERN_C NQ_EXPORT int K8ChgSpeed(uint8_t value);            /* 0xE0 */
NQ_EXTERN_C NQ_EXPORT int K8ClearArmTime(void);                 /* 0xE1 */
NQ_EXTERN_C NQ_EXPORT int K8GetArmTime(void);                   /* 0xE2: 4 bytes to 644792 */
NQ_EXTERN_C NQ_EXPORT int K8GetCrtData(void);                   /* 0x33 two-stage: to 644796 */

/* ---- Settings of the K8i and K88i loggers (two-stage replies) ----------------------------- */

NQ_EXTERN_C NQ_EXPORT int K8iGetSecID(void);                        /* 0x74: 2 bytes to 644808 */
NQ_EXTERN_C NQ_EXPORT int K8iSetSecID(uint8_t sub, uint32_t value); /* 0x75 */
NQ_EXTERN_C NQ_EXPORT int K8iCertifcSecID(uint8_t sub, uint32_t value); /* 0x76 */
NQ_EXTERN_C NQ_EXPORT int K8iSetIrDA(uint8_t value);                    /* 0x77 */
NQ_EXTERN_C NQ_EXPORT int K8iGetIrDA(void);                 /* 0x77 with 0x80: to 644810 */
NQ_EXTERN_C NQ_EXPORT int K8iGetEEPROM(void);               /* 0x78: NQRECV_AT_IRDA, _EEPROM */
NQ_EXTERN_C NQ_EXPORT int K8iGetEEPROMTest(uint16_t value); /* 0x87: to 644811 */
NQ_EXTERN_C NQ_EXPORT int K8iSetUserMemo(uint8_t index, uint8_t value); /* 0x5A */
NQ_EXTERN_C NQ_EXPORT int K8iGetUserMemo(uint8_t index);                /* 0x5B: to 644812 */
NQ_EXTERN_C NQ_EXPORT int K8iSetUserMemoAll(const uint8_t* block64);    /* 0x5C (null: -107) */
NQ_EXTERN_C NQ_EXPORT int K8iGetUserMemoAll(void);                      /* 0x5D: to 644813 */
/* 0x79, length 12: a (32 bits), then b, c, d, e (16 bits each). */
NQ_EXTERN_C NQ_EXPORT int K88iSetAdj(uint32_t a, uint16_t b, uint16_t c, uint16_t d, uint16_t e);
NQ_EXTERN_C NQ_EXPORT int K88iGetAdj(void); /* 0x7A: 3 x 4 bytes to 644884 */
NQ_EXTERN_C NQ_EXPORT int K88iSetAdjHist(const uint8_t* block40, uint8_t sub); /* 0x7B */
NQ_EXTERN_C NQ_EXPORT int K88iGetAdjHist(uint8_t sub);               /* 0x7C: 40 bytes to 644896 */
NQ_EXTERN_C NQ_EXPORT int K88iAplMemoSetAll(const uint8_t* block64); /* 0x6B (null: -107) */
NQ_EXTERN_C NQ_EXPORT int K88iAplMemoGetAll(void);                   /* 0x6C: 64 bytes to 644936 */
NQ_EXTERN_C NQ_EXPORT int K88iSetSensor(uint8_t a, uint8_t sensor);  /* 0x7E */
NQ_EXTERN_C NQ_EXPORT int K88iGetSensor(void);                       /* 0x7F: to 645000, 645002 */
NQ_EXTERN_C NQ_EXPORT int K88iInitSensorSettings(void);              /* 0xC4 sub 0 */
NQ_EXTERN_C NQ_EXPORT int K88iInitPulseSensorSettings(void);         /* 0xC4 sub 0xB5 */

/* ---- The collector's unit lists, tables, clock and monitor outputs ------------------------ */

/*
 * 0x6E: the group list, entries of 9 bytes, in a new buffer (low 2 GiB, valid until
 * DllEndFunc) at record 635768 with the count at 635772. The port stays open when keepOpen is
 * not 0.
 */
NQ_EXTERN_C NQ_EXPORT int GroupListGet(int keepOpen);
/* 0x6F with the group: as GroupListGet, at 635776 with the count at 635780. */
NQ_EXTERN_C NQ_EXPORT int MachineListGet(uint8_t group, int keepOpen);
/* which 0: 0xD2 writes the count mode (mode 1: 0x20, otherwise 0x08); other values: 0xD3 reads
 * it. The reply's first data byte to 635782. */
NQ_EXTERN_C NQ_EXPORT int SetMachineCountMode(int which, int mode);
/* which 0: 0xD2 writes `value` at table address `a`; other values: 0xD3 reads it. The reply's
 * first data byte to 643784. The port stays open when keepOpen is not 0. */
NQ_EXTERN_C NQ_EXPORT int WRLimitData(uint8_t a, uint8_t value, int which, int keepOpen);
NQ_EXTERN_C NQ_EXPORT int SetTableWriteReq(int request); /* 0xD0; the argument is not sent */
/* 0x23: deletes every registered unit; the reply is read after a pause of 8 s. */
NQ_EXTERN_C NQ_EXPORT int K8MachineAllDelete(void);
/* 0x60 with sub, length 19: a, value, the 8 bytes at name1 and at name2, last. `unused` is not
 * sent. */
NQ_EXTERN_C NQ_EXPORT int NewMachineSet(uint8_t a, uint8_t value, const uint8_t* name1,
                                        const uint8_t* name2, uint8_t last, uint8_t sub,
                                        int unused);
NQ_EXTERN_C NQ_EXPORT int MachineIDDelete(uint8_t a);                  /* 0x65 */
NQ_EXTERN_C NQ_EXPORT int MachineNameDelete(uint8_t a, uint8_t value); /* 0x64 */
/* 0x67: the data to 1651; 15 data bytes set 635782 to 0x20, 60 set it to 0x08. */
NQ_EXTERN_C NQ_EXPORT int FreqChannelGet(void);
NQ_EXTERN_C NQ_EXPORT int CheckModeSet(uint8_t a); /* 0x70 */
NQ_EXTERN_C NQ_EXPORT int PowerSet(uint8_t a);     /* 0x9A */
/* 0x69, length 12: a (16 bits), v1..v5, 0, b (32 bits). */
NQ_EXTERN_C NQ_EXPORT int TimeSetEng(uint16_t a, uint8_t v1, uint8_t v2, uint8_t v3, uint8_t v4,
                                     uint8_t v5, uint32_t b);
/* 0x69, length 8: a (16 bits), v1..v5, 0. */
NQ_EXTERN_C NQ_EXPORT int TimeSet2(uint16_t a, uint8_t v1, uint8_t v2, uint8_t v3, uint8_t v4,
                                   uint8_t v5);
NQ_EXTERN_C NQ_EXPORT int MonitorStateWr_Set(uint8_t a, uint8_t b, uint8_t c); /* 0x27 */
NQ_EXTERN_C NQ_EXPORT int MonitorWOutRead(void);                /* 0xD3 0x32: to 1712 */
NQ_EXTERN_C NQ_EXPORT int MonitorWOutWrite(uint8_t a);          /* 0xD2 0x32 a */
NQ_EXTERN_C NQ_EXPORT int MonitorWOutPut(uint8_t a, uint8_t b); /* 0x26 */
NQ_EXTERN_C NQ_EXPORT int MonitorOutTableWrite(int on);         /* 0xD2 0x32, 0x10 or 0 */
/*
 * 0x81 for the pair of channels of `channel` (taken as a byte; d0 = (channel - 1) / 2): two
 * entries of 36 bytes at 644656. Status 0x1F (no such channel) gives -118.
 */
NQ_EXTERN_C NQ_EXPORT int MonitorDataRead(int channel);

/* ---- The 0x11 data family ------------------------------------------------------------------ */

/*
 * 0x11 with sub: asks for a data set's data header; the reply's data bytes 2-3 to 1642. The
 * reply must carry data byte 0 = 1 (-111 otherwise). On success the port stays open for
 * Common_GetDataHeader, which reads the header's four parts that follow.
 */
NQ_EXTERN_C NQ_EXPORT int Common_DataListGet(uint8_t sub);
/*
 * Reads the four 16-byte parts of the data header that follow Common_DataListGet (nothing is
 * sent): to record 64..127, spread over 1484..1540 (a subset of the 64-byte header spread);
 * the byte count (u16 at header byte 58) less 2 to 1552, and a download buffer for it. Returns
 * that count; 0 on failure, with -117, -115 or -116 for a status answer with result byte 1, 2
 * or 4 in place of a part, -116 also for a count of 0, -111 for another status answer. The
 * port is closed only on failure.
 */
NQ_EXTERN_C NQ_EXPORT int Common_GetDataHeader(void);
/*
 * Fetches one block of the 0x11 family's download (modes as DataListGetOneCycle) into the
 * download buffer at 1024 x blockIndex: 1. A status answer in its place gives -1 with -117,
 * -115 or -116 (result byte 1, 2 or 4); any other failure 0 (a failed read: -106). The port is
 * left open.
 */
NQ_EXTERN_C NQ_EXPORT int CommonDataListGetOneCycle(int blockLength, int blockIndex, int mode);
/*
 * 0x12, four requests (sub 0..3) of 16 bytes each of the 64-byte start block: d0-d1 = a;
 * d2-d9 the 8 bytes at id8; d18-d31 the local time of `time` (seconds since 1970) as
 * "YYYYMMDDhhmmss", zero when time <= 0 (Common_RecStart2: the 14 bytes at block14); d32 = 0x0D;
 * d34 = 0x51; d42 = b; d43 = c; d58-d61 = last. Stops at the first request that fails.
 */
NQ_EXTERN_C NQ_EXPORT int Common_RecStart(uint16_t a, const uint8_t* id8, int64_t time, uint8_t b,
                                          uint8_t c, uint32_t last);
NQ_EXTERN_C NQ_EXPORT int Common_RecStart2(uint16_t a, const uint8_t* id8, const uint8_t* block14,
                                           uint8_t b, uint8_t c, uint32_t last);
/* 0x13: 644802 = 0, then on success 644800, 644801 <- data bytes 4, 5 and 644802 = 1. */
NQ_EXTERN_C NQ_EXPORT int Common_TrendTemplGet(int unused);
/* 0x14: d0 = 0x0F when the low byte of `a` is not 0, else 0x0E; the reply's d0 to 1650. */
NQ_EXTERN_C NQ_EXPORT int Common_TemplUnitSet(int a);
NQ_EXTERN_C NQ_EXPORT int Common_MCodeGet(void); /* 0x15: data bytes 2-3 to 1646 */

/* ---- Download commands of the older loggers ----------------------------------------------- */

/*
 * 0x40 (mode 0; mode 1: 0x44) with the requested count: reads the 64-byte header (to 64..127
 * and spread, above); the count becomes the header's (u16 at header byte 62) when *count is 0
 * or larger than it, and goes to *count and record 60; a download buffer is prepared for it.
 * The port is left open for the blocks.
 */
NQ_EXTERN_C NQ_EXPORT int K8InitDataGet(int* count, int mode);
/*
 * Blocks of that download (mode 0: next, 1: again), stored at 1024 x blockIndex; a block
 * outside the buffer, or with no download prepared, is refused before sending (-111). The
 * port is left open.
 * K8DataGet1: 0x41, the reply's status byte (a block number) is not examined and goes to
 *             *status (may be null).
 * K8DataGet2: 0x45, status 0x06 required.
 * K8DataGetEvent: 0x41 with a two-stage reply as long as the logger makes it.
 */
NQ_EXTERN_C NQ_EXPORT int K8DataGet1(int blockLength, int blockIndex, int mode, uint8_t* status);
NQ_EXTERN_C NQ_EXPORT int K8DataGet2(int blockLength, int blockIndex, int mode);
NQ_EXTERN_C NQ_EXPORT int K8DataGetEvent(int blockIndex, int mode);

/* ==== Radio commands ======================================================================= */
/*
 * The collector answers a radio command first with an acceptance (11 bytes, data byte 0 = 1)
 * and, after the radio exchange, with its result. An acceptance with another data byte 0 ends
 * the command with 1 and nothing stored (Wr_Temp_Get: -111). A completion reply must carry data
 * byte 0 = 2 (-111 otherwise). `route` is the number of hops: the collector needs 70 ms (a scan
 * 160 ms) a hop before the result can be read.
 */
/* 0x2A: a, b, count (16 bits); reads the acceptance only. When the collector took the download
 * on, the port stays open for Wr_Remote_Data_Get_OneCycle. */
NQ_EXTERN_C NQ_EXPORT int Wr_Remote_Data_Get_Start(uint8_t a, uint8_t b, uint16_t count);
/* As the start, then the progress replies (status 0x00: 643820 <- first word, 60 <- second,
 * 643822 <- d1, 643823 <- d2) until the final one (status 0x06: 643822 <- d1, 643823 <- d2). */
NQ_EXTERN_C NQ_EXPORT int Wr_Remote_Data_Get(uint8_t a, uint8_t b, uint16_t count);
/* One progress reply, nothing sent: 1 at the end (port closed), 0 while the transfer runs
 * (port open), -1 on a failed or wrong reply (port closed). */
NQ_EXTERN_C NQ_EXPORT int Wr_Remote_Data_Get_OneCycle(void);
NQ_EXTERN_C NQ_EXPORT int Wr_Com_Cancel(void); /* 0x2F */
/* 0x24: a, b, 0x30, state; d1 of the acceptance to 643822. */
NQ_EXTERN_C NQ_EXPORT int Wr_RecState_Set(uint8_t a, uint8_t b, uint8_t state);
/* 0x2D: the result (two-stage) to 643824, zero-filled first, cut to 256 bytes. */
NQ_EXTERN_C NQ_EXPORT int Wr_Remote_Search(uint8_t a, uint8_t route);
/*
 * 0x28 with sub: d0 = a, d1 = route, d2 = value when withValue is 1. The result's 22-byte
 * entries go to 635784 in 32-byte form; as many as received (sub 0), that number rounded up
 * to even (sub 0x10), or `sub` entries (any other sub), at most NQRECV_SCAN_ENTRIES; entries
 * beyond those received are built from zero bytes.
 */
NQ_EXTERN_C NQ_EXPORT int Wr_Remote_RealScan(uint8_t a, uint8_t route, uint8_t sub, int withValue,
                                             uint8_t value);
/*
 * 0x2C with sub = type: d0 = a, d1 = b, d2 = value (0x10 when flag is 1 and type is 1 or 0x11).
 * Types 0x10..0x1F: a 22-byte reading to 643788; others: a completion reply, d2 and d3 to 1648.
 */
NQ_EXTERN_C NQ_EXPORT int Wr_Temp_Get(uint8_t a, uint8_t b, uint8_t type, int flag, uint8_t value);
/*
 * 0x2B with sub, length 66, from the 33-byte settings record (null: -107). sub not 0: the
 * result (two-stage) to 644080, zero-filled first, cut to 512 bytes; sub 0: a completion reply,
 * d1 to 643822.
 */
NQ_EXTERN_C NQ_EXPORT int Wr_Rec_Start(uint8_t a, uint8_t route, uint8_t sub,
                                       const uint8_t* settings33);
/* 0x29, length 66: a, b, the 64-byte memo (null: -107); waits for the completion. */
NQ_EXTERN_C NQ_EXPORT int Wr_Memo_Write(uint8_t a, uint8_t b, const uint8_t* memo64);
/* 0x2E with sub: a, b; the unit's 64-byte memo to 644592. */
NQ_EXTERN_C NQ_EXPORT int Wr_Memo_Read(uint8_t a, uint8_t b, uint8_t sub);
