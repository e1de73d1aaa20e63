/*
 * Binds the abstract CollectorLibrary that StComm works with to the real library, one override for
 * each library function, so the command logic never names the library itself.
 */
#pragma once
// The real collector library, KVX83C_01_DLL.
#include "collector/CollectorLibrary.h"

class Kvx83cCollector : public CollectorLibrary {
  public:
    int DllInitFunc(int port, int baudRate) override;
    void DllEndFunc() override;
    void ClearError() override;
    int GetLastErrState() override;
    // Hands out the library's own record, not a copy, so readers copy what they want to keep.
    const std::uint8_t* GetRecvAllData() override;
    int MachineCodeGet() override;
    int MemoCheck(int mode, const std::uint8_t* buffer) override;
    int ReqCommand(std::uint16_t value) override;
    int DataNameListCheck() override;
    int DataListHeaderGet(std::uint8_t index, int closeFlag) override;
    int InitDataGet(int* count, std::uint8_t index) override;
    int DataListGetOneCycle(int blockLength, int blockIndex, int mode) override;
    int DataDelete(std::uint8_t index, std::uint8_t sub) override;
};
