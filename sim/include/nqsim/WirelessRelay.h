#pragma once
// The base unit's side of its registration, relay and repeater commands, with what it keeps for
// them: the remote unit placed on it (serial, 64-byte settings block, scale-expression text,
// recording), the units registered through it and its own repeater settings.
//
//   command  what the simulated unit does                                        STATUS
//   EISER    SER = the placed unit's serial ("%08X")                             5/0000
//   EIREG    registers ID, NAME, NUM, CH and BAND                                5/0000
//   EISET    ACT 1 reads, otherwise writes the block (DATA, 64 bytes); every    5/0000
//            answer carries the block held as DATA
//   EISCL    ACT 1 reads, otherwise writes the scale-expression text (DATA)     5/0000
//   EIRSP    stops the placed unit's recording (MODE)                            5/0000
//   EIWRS    returns the placed unit to its defaults (MODE), counted             5/0000
//   EISOH    passes DATA on to the unit; DATA of the answer is its reply         5/0000
//   RRUST    ID, NUM, CH and BAND of the repeater settings                       2/0000
//   WRUST    sets those of ID, NUM, CH and BAND that the request carries         2/0000
//   EINIT    MODE "FACTORY": repeater settings and registrations to defaults     2/0000
// Without a placed unit the relaying commands (EISER to EISOH) answer kRelayNoUnit; a block of
// another size than 64 bytes is refused with kRelayRefused. The state lives as long as the unit
// answers with it, even past this object.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "nqsim/TFrameUnit.h"

namespace nqsim {

inline const char* const kRelayDone = "0005/0000";  // judgement 50000
// This simulator's answers when no remote unit lies on the base unit, and to a malformed
// relay request.
inline const char* const kRelayNoUnit = "0005/0001";
inline const char* const kRelayRefused = "0005/0002";

inline constexpr std::size_t kRemoteBlockSize = 64;

// A remote unit's own settings block as the base unit relays it: 600 s, its serial, and the
// channel types of its model family in bytes 42 and 43 (the one-channel units 13, the
// two-channel units 13 and 208), so that its limits read as temperatures and humidities.
TFrameBytes RemoteUnitBlock(std::uint32_t serial);

struct PlacedRemote {
    std::uint32_t serial = 0;
    TFrameBytes block = TFrameBytes(kRemoteBlockSize, 0);  // the unit's settings block
    TFrameBytes scale{};                                   // its scale-expression text
    TFrameBytes tunnelReply{};                             // what it answers inside EISOH
    bool recording = true;
    int defaultsWritten = 0;  // EIWRS requests taken
};

struct Registration {
    TFrameBytes id, name;
    int num = 0, ch = 0, band = 0;
};

struct RepeaterSettings {
    TFrameBytes id = TFrameBytes(8, 0);
    int num = 0, ch = 0, band = 0;
};

class WirelessRelay {
  public:
    explicit WirelessRelay(TFrameUnit& unit);

    void placeRemote(PlacedRemote remote);
    void removeRemote();
    std::optional<PlacedRemote> remote() const;

    std::vector<Registration> registrations() const;
    void setRepeater(RepeaterSettings settings);
    RepeaterSettings repeater() const;
    // EISOH payloads the host sent, in order.
    std::vector<TFrameBytes> tunnelled() const;

  private:
    struct State;
    std::shared_ptr<State> state_;
};

}  // namespace nqsim
