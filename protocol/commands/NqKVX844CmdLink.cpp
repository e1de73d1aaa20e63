// The command runner's link: the base-unit link library itself.
#include "CmdLink.h"
#include "NqKVX844Comm/NqKVX844Comm.h"

namespace {

// The owner of the network links the runner opens. The library only needs a non-null owner
// to parent a link's worker to; the runner has no window of its own, so it names the desktop,
// as it always has.
char g_desktopOwner;

NqLinkHandle Handle(int handle) {
    return static_cast<NqLinkHandle>(handle);
}

class LibraryLink : public CmdLink {
  public:
    int OpenUSB(int serial) override { return NqKVX844_OpenUSBComm(Handle(serial)); }

    int OpenLAN(const std::string& host, std::uint16_t port, const std::string& password,
                int& handle) override {
        NqLinkHandle opened = 0;
        const int r =
            NqKVX844_OpenLANComm(host.c_str(), port, password.c_str(), &g_desktopOwner, &opened);
        handle = static_cast<int>(opened);
        return r;
    }

    int Close(int handle) override { return NqKVX844_CloseComm(Handle(handle)); }

    int ClearBuf(int handle, int which) override {
        return NqKVX844_ClearCommBuf(Handle(handle), which);
    }

    int Send(int handle, const std::uint8_t* bytes, int length) override {
        return NqKVX844_SendComm(Handle(handle), bytes, length);
    }

    int Recv(int handle, std::uint8_t* buffer, int capacity, int timeoutSec) override {
        return NqKVX844_RecvComm(Handle(handle), buffer, capacity, timeoutSec);
    }
};

}  // namespace

CmdLink& NqKVX844CmdLink() {
    static LibraryLink link;
    return link;
}
