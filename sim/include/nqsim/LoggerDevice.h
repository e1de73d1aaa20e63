#pragma once
// A simulated USB logger (KVX-832 by default, or a KVX-835 or LK-32Ui) on a pseudo-terminal,
// registered as a COM port under the logger's USB ids with a latch byte for the CP210x stand-in.
// It keeps a settings table, a recording table, its recorded data and the other records the host
// reads and writes, answers every command with the model's reply lengths and status bytes, and
// can be told to misbehave.
//
//     nqsim::LoggerDevice logger;                 // serial 0x00C01234, KVX-832
//     logger.setRefused('7');                     // SetUnit is refused (0x15)
//     logger.update([](nqsim::LoggerState& s) { s.recording = true; });   // writes get 0x09
//     logger.queueFault({.sumDelta = 1});         // the next reply's sum is one off
//     logger.queueFault({.forCommand = 'A', .forBlock = 3, .cutLine = true});  // unplugged
//     nqsim::LoggerDevice co2({.serial = 0x00C60835, .model = nqsim::LoggerModel::Kvx835});
//     ... host opens COM logger.comNumber() ...
//
// The download: '@' (sub 0..2, two data bytes: the most bytes the host takes) answers the thirds
// of the settings table with byte 58 set to the count of recorded bytes it will send, and starts
// a download of those bytes; then 'A' with 0x06 sends the next block of 1024 (the first block
// first), 'A' with 0x15 the last one again. A block's reply carries its sequence number, counted
// from firstBlockSequence and wrapping at 256, where other replies carry the status.
//
// What the logger does with requests:
//  - a request whose sum is wrong is recorded and neither answered nor carried out;
//  - while recording, every write but RecStop is answered 0x09 and not carried out;
//  - with the external (illuminance and UV) sensor silent, the calibration and history commands
//    for it are answered 0x35;
//  - an unknown command, a selector it does not know, or data of the wrong length: 0x15;
//  - a write is carried out before its reply goes out, so a reply lost on the line does not undo
//    it; a reply whose status a fault replaces with a refusal is not carried out;
//  - a KVX-835 passes 0xA6 requests to its CO2 sensor, a Modbus RTU device at address 0xFE with
//    the automatic-calibration register 0x1F; a frame with a bad CRC is refused (0x15).
#include <array>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "nqsim/LoggerFrameCodec.h"
#include "nqsim/PtyDevice.h"

namespace nqsim {

inline constexpr std::uint16_t kKvx832ProductId = 0x0575;
inline constexpr std::uint16_t kKvx832ModelCode = 1127;
inline constexpr std::uint16_t kKvx835ProductId = 0x0577;
inline constexpr std::uint16_t kKvx835ModelCode = 1152;
inline constexpr std::uint16_t kLk32UiProductId = 0x0574;
inline constexpr std::uint16_t kLk32UiModelCode = 1111;

// What the logger is: its reply shapes, its table and its commands.
enum class LoggerModel { Kvx832, Kvx835, Lk32Ui };

struct LoggerOptions {
    std::uint32_t serial = 0x00C01234;  // model letter '`': a KVX-832
    LoggerModel model = LoggerModel::Kvx832;
    std::optional<std::uint16_t> modelCode{};  // table offset 62; nullopt: the model's
    std::uint16_t vendorId = 0;                // 0: the simulators' default vendor id
    std::optional<std::uint16_t> productId{};  // nullopt: the model's
    std::optional<std::uint8_t> latch = std::uint8_t{0x08};  // bit 3: switched on
    int comNumber = 0;                                       // 0: the lowest free number
};

// Table offsets the simulated logger itself works with (the host library has its own).
struct LoggerTableLayout {
    static constexpr std::size_t kSize = 192;
    static constexpr std::size_t kInterval = 0;
    static constexpr std::size_t kUnit = 41;
    static constexpr std::size_t kDisplaySelection = 42;
    static constexpr std::size_t kDisplayMask = 43;
    static constexpr std::size_t kKeyLock = 44;
    static constexpr std::size_t kSerial = 45;
    static constexpr std::size_t kChannelTypes = 50;
    static constexpr std::size_t kRecordedBytes = 58;  // in a download's header
    static constexpr std::size_t kModelCode = 62;
    static constexpr std::size_t kOptionByte = 37;       // KVX-835
    static constexpr std::size_t kChannelTags = 64;      // LK-32Ui: four of 16 bytes
    static constexpr std::size_t kNameSecondHalf = 128;  // LK-32Ui: name characters 16..31
    static constexpr std::size_t kNameFirstHalf = 146;   // LK-32Ui: name characters 0..15
    static constexpr std::size_t kGroup = 128;
    static constexpr std::size_t kName = 136;
    static constexpr std::size_t kUnitNumber = 144;
    static constexpr std::size_t kChannelBand = 145;
};

struct LoggerState {
    std::array<std::uint8_t, LoggerTableLayout::kSize> table{};
    std::array<std::uint8_t, 4> radio{};    // the radio flags (the KVX-835 reports four)
    std::array<std::int16_t, 6> current{};  // readings in the order they go out (KVX-835: four)
    std::uint16_t recordedValues = 0;       // 16-bit values recorded (a record holds one a channel)
    std::vector<std::uint8_t> recordedData{};  // what a download sends
    std::uint8_t firstBlockSequence = 1;       // the number of a download's first block
    bool downloadKeepsToLimit = true;          // false: sends every recorded byte, asked or not
    std::array<std::int16_t, 4> battery{};     // KVX-835: values 0 and 2 matter, LK-32Ui: 0 and 1
    std::array<std::uint8_t, 8> versionRecord0{};  // machine code at 0, version 0 at 6
    std::array<std::array<std::uint8_t, 6>, 3> versionRecords{};  // word at 0, version at 4
    int versionRecordsAnswered = 3;  // how many of the records 1..3 the firmware knows
    std::array<std::uint8_t, 64> channelNames{};
    std::array<std::array<std::uint8_t, 12>, 2> calibration{};  // [0] temp./humidity, [1] ill./UV
    std::array<std::array<std::uint8_t, 80>, 2> history{};
    std::optional<std::array<std::uint8_t, 42>> recordingTable{};  // the last one accepted
    bool recording = false;
    bool externalSensorAnswers = true;
    std::array<std::uint8_t, 16> airPressure{};  // KVX-835: the air-pressure correction record
    std::uint16_t autoCalibration = 0;           // KVX-835: the CO2 sensor's register 0x1F
    bool lineCut = false;                        // the cable is out: nothing is answered
};

// How the next reply goes out (a queued fault applies once, to the first reply it matches).
struct LoggerFault {
    std::optional<std::uint8_t> forCommand{};  // only a reply to this command
    std::optional<std::uint8_t> forSub{};      // ... with this selector
    std::optional<std::size_t> forBlock{};     // ... carrying this download block (0 first)
    bool silent = false;                       // no reply at all
    std::chrono::milliseconds delay{0};        // before the first byte
    int sumDelta = 0;                          // added to the sum
    std::optional<std::size_t> cutAfter{};     // only the first so many bytes go out
    std::optional<std::uint8_t> status{};      // in place of the status byte
    std::optional<std::uint8_t> command{};     // in place of the command byte
    int lengthFieldDelta = 0;                  // added to the length field
    std::optional<std::size_t> dataSize{};     // data cut or zero-padded to this size
    bool cutLine = false;                      // after this reply the line is cut for good
    int modbusCrcDelta = 0;                    // added to the CRC of the CO2 sensor's answer
};

struct LoggerRequest {
    LoggerMessage message;
    bool sumOk = true;
    std::vector<std::uint8_t> frame;
};

class LoggerDevice {
  public:
    explicit LoggerDevice(const LoggerOptions& options = {});
    ~LoggerDevice();
    LoggerDevice(const LoggerDevice&) = delete;
    LoggerDevice& operator=(const LoggerDevice&) = delete;

    // The state a new logger starts with: interval 600 s, limits not set, group "GROUP1", device
    // name "KVX-832" ("KVX-835"; the LK-32Ui "LK-32Ui" in the first name half), serial and model
    // code from the options, 100 records of sample data.
    static LoggerState initialState(const LoggerOptions& options);
    // Records laid out as the logger keeps them: per record one little-endian i16 a channel.
    static std::vector<std::uint8_t> packRecords(
        const std::vector<std::vector<std::int16_t>>& records);

    std::uint32_t serial() const { return options_.serial; }
    LoggerModel model() const { return options_.model; }
    int comNumber() const { return device_->comNumber(); }
    const std::string& devicePath() const { return device_->devicePath(); }

    LoggerState state() const;
    void setState(const LoggerState& state);
    void update(const std::function<void(LoggerState&)>& change);

    // Commands answered 0x15 (and not carried out) from now on.
    void setRefused(std::uint8_t command, bool refused = true);
    void queueFault(const LoggerFault& fault);
    void setDefaultFault(const LoggerFault& fault);

    std::vector<LoggerRequest> requests() const;
    void clearRequests();
    bool waitForRequests(std::size_t count, std::chrono::milliseconds timeout) const;
    // Replies finished: sent whole, cut, or withheld (silent fault, bad request sum).
    std::size_t repliesDone() const;
    bool waitForRepliesDone(std::size_t count, std::chrono::milliseconds timeout) const;

  private:
    void onBytes(std::span<const std::uint8_t> bytes);
    void onIdle();
    // Carries out a request on the state and gives the reply.
    LoggerMessage perform(const LoggerMessage& request, const LoggerFault& fault);
    LoggerMessage performModbus(const LoggerMessage& request, const LoggerFault& fault);
    // The download block a request for it would send.
    std::optional<std::size_t> blockFor(const LoggerMessage& request) const;
    LoggerFault takeFault(const LoggerMessage& request, std::optional<std::size_t> block);
    void send(const LoggerMessage& reply, const LoggerFault& fault);

    struct Download {
        std::vector<std::uint8_t> bytes;
        std::optional<std::size_t> lastSent;
        std::size_t blocks() const { return (bytes.size() + 1023) / 1024; }
    };

    LoggerOptions options_;

    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    LoggerState state_;
    std::set<std::uint8_t> refused_;
    LoggerFault defaultFault_;
    std::deque<LoggerFault> queuedFaults_;
    std::vector<LoggerRequest> requests_;
    std::size_t repliesDone_ = 0;
    std::optional<Download> download_;

    // Responder thread only.
    LoggerRequestReader reader_;
    std::chrono::steady_clock::time_point lastByte_{};

    // Last member: destroyed first, so its thread is gone before the state above.
    std::unique_ptr<PtyDevice> device_;
};

}  // namespace nqsim
