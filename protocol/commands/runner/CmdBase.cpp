/*
 * Supplies the default behaviour of a command and the accessors for its parameters. A request is
 * framed from the command's name, and an answer comes in by two steps: ParseResponse fills answers
 * and the status numbers, then CheckResponse or Complete copies answers into params. Until that
 * copy params holds what the setters stored for the request; afterwards the same readers see the
 * base unit's values. The free functions at the end go through GetParam, so they too depend on
 * that order.
 */
#include "CmdBase.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "TextHelpers.h"
#include "nq/codepage.h"

namespace {

constexpr int kDefaultTimeoutSec = 5;
constexpr int kNoFurtherAnswer = 3;
constexpr int kAnswerRefused = 4;
constexpr int kRequestTooLarge = 1;
constexpr std::size_t kIdLength = 8;
constexpr std::size_t kNameFieldLength = 8;

// The value as C text: it ends at its first zero byte, as the readers have always seen it.
std::string ValueText(const TFrameBytes& value) {
    const auto end = std::find(value.begin(), value.end(), std::uint8_t{0});
    return std::string(value.begin(), end);
}

}  // namespace

CmdBase::CmdBase(const std::string& name_, int handle_, int retries_)
    : name(name_), handle(handle_), givenHandle(handle_), retries(retries_) {}

std::unique_ptr<CmdBase> CmdBase::Clone() const {
    return std::make_unique<CmdBase>(*this);
}

std::string CmdBase::GetName() const {
    return name;
}

int CmdBase::Validate() {
    return 0;
}

int CmdBase::BuildRequest(int, TFrameBytes& out) {
    out = BuildTFrame({}, name);
    return out.empty() ? kRequestTooLarge : 0;
}

int CmdBase::BuildCancelRequest(int, TFrameBytes& out) {
    out.clear();
    return 0;
}

int CmdBase::ExtraReceive() {
    return kNoFurtherAnswer;
}

// The present status numbers go into the parse as starting values. Results other than TFRAME_OK
// and TFRAME_NO_STATUS leave answers and the status numbers from the previous frame in place, so
// the returned result has to be looked at before they are used.
int CmdBase::ParseResponse(int, const TFrameBytes& frame) {
    TFrameAnswer answer;
    answer.statusMajor = statusMajor;
    answer.statusMinor = statusMinor;
    const int result = ParseTFrameResponse(frame, answer);
    if (result == TFRAME_OK || result == TFRAME_NO_STATUS) {
        answers = std::move(answer.params);
        statusMajor = answer.statusMajor;
        statusMinor = answer.statusMinor;
    }
    return result;
}

// Judges the numbers ParseResponse stored, so it has to run after it. A refused answer leaves
// params holding the request's values.
int CmdBase::CheckResponse(int) {
    if (statusMinor != 0) return kAnswerRefused;
    params = answers;
    return 0;
}

int CmdBase::Complete() {
    params = answers;
    return 0;
}

int CmdBase::TimeoutSec(int) {
    return kDefaultTimeoutSec;
}

int CmdBase::PollIntervalMs() {
    return 0;
}

bool CmdBase::PollAgain() {
    return false;
}

// An empty frame is how BuildTFrame's failure shows here; it becomes a nonzero result for the
// caller.
int CmdBase::BuildParamsRequest(TFrameBytes& out) const {
    out = BuildTFrame(params, name);
    return out.empty() ? kRequestTooLarge : 0;
}

int CmdBase::GetParam(const std::string& key, TFrameBytes& out) const {
    const auto it = params.find(key);
    if (it == params.end()) return 1;
    out = it->second;
    return 0;
}

void CmdBase::RemoveParam(const std::string& key) {
    params.erase(key);
}

void CmdBase::SetAct(int act) {
    params["ACT"] = IntToDecimalBytes(act);
}

void CmdBase::SetCh(int ch) {
    params["CH"] = IntToDecimalBytes(ch);
}

void CmdBase::SetNum(int num) {
    params["NUM"] = IntToDecimalBytes(num);
}

// A null id leaves an "ID" set earlier as it is. Otherwise 8 bytes must be readable at id.
void CmdBase::SetID(const std::uint8_t* id) {
    if (!id) return;
    params["ID"] = TFrameBytes(id, id + kIdLength);
}

int CmdBase::SetName(const std::wstring& text) {
    const std::string ansi = WideToAnsi(text.c_str());
    // The size test also keeps the copy below inside the field. "AB" becomes two letters and six
    // zero bytes, while a text of exactly 8 bytes fills the field and has no closing zero.
    if (ansi.size() > kNameFieldLength) return 1;
    TFrameBytes field(kNameFieldLength, 0);
    std::memcpy(field.data(), ansi.data(), ansi.size());
    params["NAME"] = std::move(field);
    return 0;
}

void CmdBase::SetData(const TFrameBytes& data) {
    params["DATA"] = data;
}

TFrameBytes CmdBase::GetData() const {
    const auto it = params.find("DATA");
    return it == params.end() ? TFrameBytes{} : it->second;
}

int GetParamInt(const CmdBase& cmd, const std::string& key, int& out) {
    TFrameBytes value;
    if (cmd.GetParam(key, value) != 0) return 1;
    const std::string text = ValueText(value);
    const long long v = std::strtoll(text.c_str(), nullptr, 10);
    // A text without leading digits gives 0 and still counts as found. With a 32-bit int,
    // "3000000000" becomes 2147483647.
    out = v > INT_MAX ? INT_MAX : v < INT_MIN ? INT_MIN : static_cast<int>(v);
    return 0;
}

int GetParamCString(const CmdBase& cmd, const std::string& key, std::wstring& out) {
    TFrameBytes value;
    if (cmd.GetParam(key, value) != 0) return 1;
    out = nq::codepage::ansiToWide(ValueText(value));
    return 0;
}

int GetParamSerial(const CmdBase& cmd, unsigned& out) {
    TFrameBytes value;
    if (cmd.GetParam("SER", value) != 0) return 1;
    // The prefix makes base 0 choose hexadecimal: "00A1" is parsed as 0x00A1, which is 161.
    const std::string text = "0x" + ValueText(value);
    // strtoul of a 32-bit system: a number beyond 32 bits saturates rather than wrapping.
    const unsigned long long v = std::strtoull(text.c_str(), nullptr, 0);
    out = v > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<unsigned>(v);
    return 0;
}
