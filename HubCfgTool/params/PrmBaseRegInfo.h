#pragma once
// The codec between a base unit's registration data (RegRecords.h) and the registration
// lists of a PrmBase: Parse fills the lists from the bytes, Build makes the bytes from them.
// It has no state; users make one on the stack. Its steps are virtual so that a variant can
// replace one record's handling.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "params/PrmBase.h"

// One remote-unit record as read: its head and a copy of all its bytes.
struct SetfRemoteEntry {
    std::uint8_t tag = 0;
    std::uint8_t unitNumber = 0;
    std::uint8_t repeaterNumber = 0;
    std::uint8_t flags = 0;
    std::uint32_t serial = 0;
    std::uint16_t recordingInterval = 0;
    std::vector<std::uint8_t> bytes;
};

class PrmBaseRegInfo {
  public:
    enum : int {
        kOk = 0,
        kEmptyData = -10,  // Parse: no bytes; Build: no output vector
        kNoTarget = -11,
        kBadGroupTag = -201,   // a record read as a group record has another tag
        kNoLayout = -20,       // Build: a remote unit's model has no record layout
        kBadUnitTag = 1010,    // a remote-unit record with none of the unit tags
        kBadHeaderTag = 1211,  // the header's tag is neither 0xFB nor 0
        // Data from a file has not passed the transfer's stream check: a record shorter than
        // its layout, or one that runs past the end of the data.
        kTruncated = 1020,
        // A group record repeats an earlier group's name with another ID or channel, or a
        // repeater or remote unit contradicts its group.
        kGroupConflict = 1030,
    };

    PrmBaseRegInfo() = default;
    virtual ~PrmBaseRegInfo() = default;

    // Fills the target's lists, which must be empty, from the bytes; stops at the first
    // error. Never throws for anything the bytes hold.
    int Parse(const std::vector<std::uint8_t>& bytes, PrmBase* target);
    // The registration data of the source's lists into out.
    int Build(const PrmBase& source, std::vector<std::uint8_t>* out);

  protected:
    using Bytes = std::vector<std::uint8_t>;
    using View = std::span<const std::uint8_t>;

    // Where Parse stands in the data.
    struct Cursor {
        View data;
        std::size_t at = 0;
        std::size_t left() const { return data.size() - at; }
    };

    virtual void BuildHeader(const PrmBase& source, Bytes& out);
    // kOk with the group count, kOk with count 0 and `empty` for a header of tag 0, or a code.
    virtual int ParseHeader(Cursor& cur, std::uint8_t& groupCount, bool& empty);
    virtual void BuildGroup(const PrmBase& source, const PrmGroup& g, Bytes& out);
    virtual int ParseGroup(Cursor& cur, PrmGroup& g, std::uint8_t& repeaterCount,
                           std::uint8_t& unitCount);
    virtual void BuildRepeater(const PrmRepeater& r, Bytes& out);
    virtual int ParseRepeater(Cursor& cur, const PrmGroup& g, PrmRepeater& r);
    virtual void BuildRecordFE(const PrmRemote& u, Bytes& out);
    virtual void BuildRecordFA(const PrmRemote& u, Bytes& out);
    virtual int ReadRemoteRecord(Cursor& cur, SetfRemoteEntry& entry);
    virtual void ConvertFE(const SetfRemoteEntry& entry, PrmRemote& u);
    virtual void ConvertFA(const SetfRemoteEntry& entry, PrmRemote& u);
    virtual void BuildRecordF8(const PrmRemote& u, Bytes& out);
    virtual void ConvertF8(const SetfRemoteEntry& entry, PrmRemote& u);
    virtual void BuildRecordF9(const PrmRemote& u, Bytes& out);
    virtual void ConvertF9(const SetfRemoteEntry& entry, PrmRemote& u);
};
