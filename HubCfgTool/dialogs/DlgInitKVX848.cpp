/*
 * Builds a 64-byte initialise block for a unit and sends it through the base unit together with a
 * zeroed scale block. Two write and two read commands go out in one run, and success needs each of
 * them to be judged as done.
 */
#include "dialogs/DlgInitKVX848.h"

#include <memory>

#include "CmdRegistration.h"
#include "CmdRegistrationFactory.h"
#include "CmdRunner.h"
#include "app/MessageHelpers.h"

namespace {

constexpr std::size_t kBlockSize = 64;
constexpr std::uint8_t kInitialiseFlag = 0x40;

}  // namespace

std::vector<std::uint8_t> DlgInitKVX848::InitBlock(int moduleType) {
    std::vector<std::uint8_t> block(kBlockSize, 0);
    block[30] = kInitialiseFlag;
    // The complement is taken as an int, and the cast cuts it to one byte: 0x40 gives 0xBF.
    block[31] = static_cast<std::uint8_t>(~kInitialiseFlag);
    block[62] = static_cast<std::uint8_t>(moduleType);
    return block;
}

bool DlgInitKVX848::Initialize(unsigned baseHandle, int moduleType) {
    const int handle = static_cast<int>(baseHandle);
    std::shared_ptr<CmdEISET> writeBlock = MakeCmdEISET(handle);
    std::shared_ptr<CmdEISCL> writeScale = MakeCmdEISCL(handle);
    std::shared_ptr<CmdEISET> readBlock = MakeCmdEISET(handle);
    std::shared_ptr<CmdEISCL> readScale = MakeCmdEISCL(handle);
    // Tested before anything is sent, so a command that could not be made leaves the unit
    // untouched.
    if (!writeBlock || !writeScale || !readBlock || !readScale) return false;
    writeBlock->SetAct(0);
    writeBlock->SetData(InitBlock(moduleType));
    writeScale->act = 0;
    writeScale->data.assign(kBlockSize, 0);
    readBlock->SetAct(1);
    readScale->act = 1;
    RunCmds4(writeBlock, writeScale, readBlock, readScale);
    // The order decides which error the user sees: if a read back and a write both failed, the
    // read back is reported.
    const std::shared_ptr<CmdBase> order[] = {readBlock, readScale, writeScale, writeBlock};
    for (const auto& command : order) {
        if (CmdJudgement(*command) == kCmdRelayDone) continue;
        ShowCommError(L"", command);
        return false;
    }
    return true;
}
