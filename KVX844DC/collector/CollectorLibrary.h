#pragma once
// The two device libraries as the collector worker calls them. The program binds the real
// exports (Kvx83cCollector, NqKVX844Link); tests stand in for a collector that hangs or fails.
#include <cstdint>

// KVX83C_01_DLL: one command at a time; 1 success, 0 failure with the cause in GetLastErrState.
class CollectorLibrary {
  public:
    virtual ~CollectorLibrary() = default;
    virtual int DllInitFunc(int port, int baudRate) = 0;
    virtual void DllEndFunc() = 0;
    virtual void ClearError() = 0;
    virtual int GetLastErrState() = 0;
    // The library's receive record (kRecvAllDataSize bytes).
    virtual const std::uint8_t* GetRecvAllData() = 0;
    virtual int MachineCodeGet() = 0;
    virtual int MemoCheck(int mode, const std::uint8_t* buffer) = 0;
    virtual int ReqCommand(std::uint16_t value) = 0;
    virtual int DataNameListCheck() = 0;
    virtual int DataListHeaderGet(std::uint8_t index, int closeFlag) = 0;
    virtual int InitDataGet(int* count, std::uint8_t index) = 0;
    virtual int DataListGetOneCycle(int blockLength, int blockIndex, int mode) = 0;
    virtual int DataDelete(std::uint8_t index, std::uint8_t sub) = 0;
};

// NqKVX844Comm, the base-unit link, for the collector's T-frame side.
class LinkLibrary {
  public:
    virtual ~LinkLibrary() = default;
    virtual int GetConnectNum(std::uint8_t* status, int statusSize, std::uint16_t productId,
                              int noLatch) = 0;
    virtual int GetSerial(std::uint32_t* serials, int maxEntries, std::uint16_t productId,
                          int noLatch) = 0;
    virtual int ClearCommBuf(std::uint32_t serial, int which) = 0;
    virtual int OpenUSBComm(std::uint32_t serial) = 0;
    virtual int SendComm(std::uint32_t serial, const std::uint8_t* bytes, int length) = 0;
    virtual int RecvComm(std::uint32_t serial, std::uint8_t* buffer, int maxLength,
                         int timeoutSec) = 0;
    virtual int CloseComm(std::uint32_t serial) = 0;
};

// The real NqKVX844Comm.
class NqKVX844Link : public LinkLibrary {
  public:
    int GetConnectNum(std::uint8_t* status, int statusSize, std::uint16_t productId,
                      int noLatch) override;
    int GetSerial(std::uint32_t* serials, int maxEntries, std::uint16_t productId,
                  int noLatch) override;
    int ClearCommBuf(std::uint32_t serial, int which) override;
    int OpenUSBComm(std::uint32_t serial) override;
    int SendComm(std::uint32_t serial, const std::uint8_t* bytes, int length) override;
    int RecvComm(std::uint32_t serial, std::uint8_t* buffer, int maxLength,
                 int timeoutSec) override;
    int CloseComm(std::uint32_t serial) override;
};
