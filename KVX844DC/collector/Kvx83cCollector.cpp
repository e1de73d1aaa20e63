/*
 * Forwards the calls of the CollectorLibrary interface to the KVX83C_01_DLL functions of the same
 * names, passing arguments and return values through unchanged. The class adds no state of its
 * own. The compile-time checks tie the library's record to the byte offsets in RecvRecord.h, so a
 * changed layout stops the build.
 */
#include "collector/Kvx83cCollector.h"

#include <cstddef>

#include "KVX83C_01_DLL/KVX83C_01_DLL.h"
#include "collector/RecvRecord.h"

// The offsets the collector manager reads are the library's record layout.
static_assert(sizeof(NqRecvAllData) == recv::kSize);
// Without these checks a moved field would still compile, and the readers in StComm would take
// unrelated bytes.
static_assert(offsetof(NqRecvAllData, dataSetList) == recv::kListAddress);
static_assert(offsetof(NqRecvAllData, dataSetCount) == recv::kListCount);
static_assert(offsetof(NqRecvAllData, rawHeader) == recv::kRawHeader);
static_assert(sizeof(NqRecvAllData::rawHeader) == recv::kRawHeaderSize);
static_assert(offsetof(NqRecvAllData, header1111) == recv::kHeader1111);
// This block begins where the 196 bytes of header1111 end: 840 + 196 = 1036.
static_assert(offsetof(NqRecvAllData, header1127) == recv::kLoggerTable);
static_assert(offsetof(NqRecvAllData, dataSetHeader) == recv::kDataSetHeader);
// An index within the data-set header, not within the record: 1420 + 34 is record byte 1454.
static_assert(NQRECV_HDR_BLOCK_FORM == recv::kHeaderBlockForm);
static_assert(offsetof(NqRecvAllData, downloadBuffer) == recv::kSamplesAddress);
static_assert(offsetof(NqRecvAllData, machineCode) == recv::kMachineCode);
static_assert(offsetof(NqRecvAllData, memo) == recv::kMemo);

int Kvx83cCollector::DllInitFunc(int port, int baudRate) {
    // The leading :: is needed in each of these methods; without it the name finds the member
    // itself, which would call itself endlessly.
    return ::DllInitFunc(port, baudRate);
}
void Kvx83cCollector::DllEndFunc() {
    ::DllEndFunc();
}
void Kvx83cCollector::ClearError() {
    ::ClearError();
}
int Kvx83cCollector::GetLastErrState() {
    return ::GetLastErrState();
}
const std::uint8_t* Kvx83cCollector::GetRecvAllData() {
    return reinterpret_cast<const std::uint8_t*>(::GetRecvAllData());
}
int Kvx83cCollector::MachineCodeGet() {
    return ::MachineCodeGet();
}
int Kvx83cCollector::MemoCheck(int mode, const std::uint8_t* buffer) {
    return ::MemoCheck(mode, buffer);
}
int Kvx83cCollector::ReqCommand(std::uint16_t value) {
    return ::ReqCommand(value);
}
int Kvx83cCollector::DataNameListCheck() {
    return ::DataNameListCheck();
}
int Kvx83cCollector::DataListHeaderGet(std::uint8_t index, int closeFlag) {
    return ::DataListHeaderGet(index, closeFlag);
}
int Kvx83cCollector::InitDataGet(int* count, std::uint8_t index) {
    return ::InitDataGet(count, index);
}
int Kvx83cCollector::DataListGetOneCycle(int blockLength, int blockIndex, int mode) {
    return ::DataListGetOneCycle(blockLength, blockIndex, mode);
}
int Kvx83cCollector::DataDelete(std::uint8_t index, std::uint8_t sub) {
    return ::DataDelete(index, sub);
}
