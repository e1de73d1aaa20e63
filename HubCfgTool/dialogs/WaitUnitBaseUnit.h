#pragma once
// A watcher of the devices behind the base-unit USB driver: the collector, the base units and
// the repeaters. Each poll lists the units under one USB product id through the base-unit link
// library, keeps those whose model letter it accepts, and takes the smallest, or the one it
// expects. The collector and repeater watchers (WaitUnitKVX844DC.h, WaitUnitKVX844.h) then read
// the unit's settings.
//
//   flag              letters accepted                 USB product id polled
//   acceptMPlus       'M' (KVX-844C), '+' (KVX844BC)   0x0500 for 'M', 0x0801 for '+'
//   acceptO           'O'                              0x0500
//   acceptQ           'Q' without the variant flag     0x0500
//   acceptN           'N' (KVX-844NW)                  0x0500
//   acceptP           'P' (KVX-844AW)                  0x0500
//   acceptCollector   ')' (KVX-844DC), '*'             0xDC01
#include <cstdint>
#include <vector>

#include "CmdRunner.h"
#include "dialogs/WaitUnitImpl.h"

class WaitUnit_BaseUnit : public WaitUnit_Impl {
  public:
    // Finds the unit and, with the read flag set, reads its settings too.
    bool Check(unsigned& serial) override;

    // With an expected serial, polls only the product id of its model; without one, 0x0500
    // (unless none of its letters is accepted), then 0xDC01, then 0x0801, as the flags allow.
    virtual bool FindUnit(unsigned& serial);
    // One poll of productId (noLatch: without the bridge's latch check). The accepted serials
    // stay in `serials`; yields the smallest, or the expected one when it is listed.
    virtual bool PollProduct(std::uint16_t productId, int noLatch, unsigned& serial);
    // True here.
    virtual bool ReadSettings(unsigned serial);

    // Keeps serial when its model letter is ')', '*', '+', 'M', 'N', 'O', 'P', or 'Q' without
    // the variant flag; anything else (0 included) means any unit.
    void SetExpectedSerial(unsigned serial);
    unsigned ExpectedSerial() const { return expectedSerial_; }
    // Whether the acceptance flags take a unit of this serial's model.
    bool Accepts(std::uint32_t serial) const;

    std::vector<std::uint32_t> serials;  // accepted serials of the last poll, ascending
    int acceptMPlus = 1;
    int acceptO = 1;
    int acceptQ = 0;
    int acceptN = 1;
    int acceptP = 1;
    int acceptCollector = 1;
    int readFlag = 0;

  protected:
    // Runs run's commands on its worker (no notices) and waits for the end in 100 ms sleeps,
    // dispatching no window events. False when the run could not start.
    static bool RunAndWait(CmdThreadParam& run);

  private:
    unsigned expectedSerial_ = 0;
};
