#pragma once
// A T-frame command of the newer layer: a name and named parameters going out, an answer with
// named parameters and a STATUS coming back. The envelope and payload are those of the older
// layer (TFrame.h); the checks here are stricter and every fault is thrown as a
// ComLibException(stage, detail):
//
//   stage 1  envelope (extractTcmdPrmsFrame)      detail  1 shorter than 5 bytes
//                                                          2 byte 0 is not "T"
//                                                          3 size code not "1", "2", "4", "E"
//                                                          4 size is not exactly header +
//                                                            payload + checksum
//                                                          5/6/7 checksum of size code 1/2/4
//   stage 2  payload (parseTcmdPrmsFrame)         detail  1 offset + length beyond the frame
//                                                          2 no ":" after the name
//                                                          3 empty name
//                                                          4 no "=" after a key
//                                                          5 empty key
//                                                          6 fewer than 2 length bytes
//                                                          7 fewer value bytes than the length
//   stage 3  the answer's name is not the request's                   (detail 0)
//   stage 4  STATUS (TcmdPrms::getStatusValues)   detail  1 missing, 2 not 9 characters,
//                                                          3/4 not digits in the major/minor
//
// Names and keys end at their first NUL byte. Each concrete command says by isOk whether the
// judgement value (statusMajor * 10000 + statusMinor) is its success value. A caller whose
// command failed throws a copy of it; AppStuff::ExecuteInOtherThread reports that copy.
#include <cstdint>
#include <string>
#include <utility>

#include "Icmd.h"
#include "TcmdPrms.h"

namespace norvaq::com {

class Tcmd : public Icmd {
  public:
    explicit Tcmd(const std::string& name);
    Tcmd(const Tcmd&) = default;
    Tcmd(Tcmd&&) = default;
    Tcmd& operator=(const Tcmd&) = default;
    Tcmd& operator=(Tcmd&&) = default;
    ~Tcmd() override = default;

    // Empties answer; the status numbers become 0.
    void clearAnswer() override;
    // The frame of name and request, whatever the state. Throws ArgException (IllegalValue,
    // the command name) when the parameters do not fit the 16-bit lengths of a frame.
    ByteVector buildRequest(State state) override;
    // Takes the answer apart into answer and the status numbers; see the stages above. The
    // status numbers stay as they were when it throws; request is never touched.
    void parseFrame(State state, const ByteVector& frame) override;
    virtual std::string name() const { return name_; }

    // Stores the bytes of value under key in request, replacing an earlier value. Numbers go as
    // their decimal text ("%d").
    void setPrm(const std::string& key, const std::string& value);

    int judgement() const {
        return static_cast<int>(statusMajor) * 10000 + static_cast<int>(statusMinor);
    }

    // A size-code "2" request frame: "T", "2", the payload length (u16 LE), the payload (name,
    // ":", then key "=" u16-LE length value per parameter in key order), the payload's byte sum
    // (u16 LE). Empty when a value or the payload exceeds 65,535 bytes.
    static ByteVector buildTcmdFrame(const std::string& name, const TcmdPrms& request);
    // Checks the envelope; returns (header size, payload length).
    static std::pair<int, int> extractTcmdPrmsFrame(const ByteVector& frame,
                                                    const ErrorFunction& error);
    // Reads the payload at (offset, length) into name and parameters (emptied first; what was
    // read before a fault stays). A key given twice keeps its later value.
    static void parseTcmdPrmsFrame(const ByteVector& frame, const std::pair<int, int>& payload,
                                   std::string& name, TcmdPrms& parameters,
                                   const ErrorFunction& error);

    TcmdPrms request;  // what the next request sends
    TcmdPrms answer;   // what the last parsed answer carried
    std::uint16_t statusMajor = 0;
    std::uint16_t statusMinor = 0;

  private:
    std::string name_;  // five ASCII capitals such as "EISOH"
};

}  // namespace norvaq::com
