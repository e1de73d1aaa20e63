/*
 * Makes three of the commands through one helper that forwards the constructor arguments and turns
 * a failed allocation into an empty pointer, which the runner skips; other exceptions reach the
 * caller.
 */
#include "CmdRegistrationFactory.h"

#include <new>
#include <utility>

namespace {

template <typename Cmd, typename... Args>
std::shared_ptr<Cmd> MakeOrEmpty(Args&&... args) {
    try {
        return std::make_shared<Cmd>(std::forward<Args>(args)...);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

}  // namespace

std::shared_ptr<CmdEISCL> MakeCmdEISCL(int handle) {
    return MakeOrEmpty<CmdEISCL>(handle, 0);
}

std::shared_ptr<CmdEISER> MakeCmdEISER(int handle) {
    return MakeOrEmpty<CmdEISER>(handle);
}

std::shared_ptr<CmdRRUST> MakeCmdRRUST(int handle, int retries) {
    return MakeOrEmpty<CmdRRUST>(handle, retries);
}
