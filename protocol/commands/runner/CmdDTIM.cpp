/*
 * Runs the clock commands on top of CmdBase. CmdDTIM accepts busy answers and asks for another
 * round while they last, CmdRDTIM turns the final answer into clockOffset, and CmdWDTIM stamps a
 * fresh time into its request. RDTIM keeps the base class's request, which is the bare name,
 * whereas WDTIM sends its params. The offset found by one command object reaches another only if
 * clockOffset is copied across.
 */
#include "CmdDTIM.h"

#include <time.h>

#include <cstdlib>
#include <ctime>

#include "DateTimeFormat.h"
#include "TextHelpers.h"

namespace {

constexpr int kAnswerRefused = 4;
constexpr int kBusyPollMs = 200;
constexpr int kBusyJudgement = 30090;
constexpr std::size_t kDTimeLength = 14;
constexpr std::size_t kDiffLength = 5;

// The caller must make sure that at + count lies within value. The digits are copied out first
// because atoi needs terminated text and would otherwise run on into the next field.
int Digits(const TFrameBytes& value, std::size_t at, std::size_t count) {
    const std::string text(value.begin() + static_cast<std::ptrdiff_t>(at),
                           value.begin() + static_cast<std::ptrdiff_t>(at + count));
    return std::atoi(text.c_str());
}

}  // namespace

CmdDTIM::CmdDTIM(const std::string& name_, int handle_, int retries_)
    : CmdBase(name_, handle_, retries_) {}

std::unique_ptr<CmdBase> CmdDTIM::Clone() const {
    return std::make_unique<CmdDTIM>(*this);
}

int CmdDTIM::CheckResponse(int) {
    // This test has to come before the one on the minor number: busy is 3/0090, and its 90 would
    // otherwise be refused before polling could start.
    if (statusMajor == 3 || (statusMajor == 1 && statusMinor == 3)) return 0;
    if (statusMinor != 0) return kAnswerRefused;
    params = answers;
    return 0;
}

bool CmdDTIM::PollAgain() {
    return pollWhileBusy && CmdJudgement(*this) == kBusyJudgement;
}

// Follows the last status, so an answer that is not busy gives 0 and the command does not poll.
int CmdDTIM::PollIntervalMs() {
    return PollAgain() ? kBusyPollMs : 0;
}

int CmdDTIM::SetDTime(const std::wstring& text) {
    const std::string ansi = WideToAnsi(text.c_str());
    if (ansi.size() != kDTimeLength) return 1;
    params["DTIME"] = TFrameBytes(ansi.begin(), ansi.end());
    return 0;
}

int CmdDTIM::SetDiff(const std::wstring& text) {
    const std::string ansi = WideToAnsi(text.c_str());
    if (ansi.size() != kDiffLength) return 1;
    params["DIFF"] = TFrameBytes(ansi.begin(), ansi.end());
    return 0;
}

CmdRDTIM::CmdRDTIM(int handle_, int retries_) : CmdDTIM("RDTIM", handle_, retries_) {}

std::unique_ptr<CmdBase> CmdRDTIM::Clone() const {
    return std::make_unique<CmdRDTIM>(*this);
}

int CmdRDTIM::Complete() {
    // The answer must be in params before the reads below, since GetParamInt and GetParam look
    // there. A missing BIAS counts as 0; "540" gives 32400 seconds.
    params = answers;
    int biasMinutes = 0;
    const long long bias = GetParamInt(*this, "BIAS", biasMinutes) == 0 ? biasMinutes * 60LL : 0;
    TFrameBytes dtime;
    // A shorter DTIME cannot be read as a time; the offset stays as it was.
    if (GetParam("DTIME", dtime) == 0 && dtime.size() >= kDTimeLength) {
        tm c{};
        // tm counts years from 1900 and months from 0, so "202403" becomes 124 and 2.
        c.tm_year = Digits(dtime, 0, 4) - 1900;
        c.tm_mon = Digits(dtime, 4, 2) - 1;
        c.tm_mday = Digits(dtime, 6, 2);
        c.tm_hour = Digits(dtime, 8, 2);
        c.tm_min = Digits(dtime, 10, 2);
        c.tm_sec = Digits(dtime, 12, 2);
        c.tm_isdst = 0;
        const long long unitTime = static_cast<long long>(mktime(&c));
        const long long now = static_cast<long long>(std::time(nullptr));
        clockOffset = static_cast<int>(unitTime - bias - now);
    }
    return 0;
}

CmdWDTIM::CmdWDTIM(int handle_) : CmdDTIM("WDTIM", handle_, 0) {}

std::unique_ptr<CmdBase> CmdWDTIM::Clone() const {
    return std::make_unique<CmdWDTIM>(*this);
}

// The presence of the key decides, not its value, so a time stored through SetDTime is replaced as
// well. Without the key the request goes out with the other parameters alone.
int CmdWDTIM::Validate() {
    if (params.find("DTIME") == params.end()) return 0;
    const std::int64_t t = static_cast<std::int64_t>(std::time(nullptr)) + zoneOffset + clockOffset;
    const DateTimeFormat format(DateTimeFormat::kPattern, L"%Y%m%d%H%M%S");
    SetDTime(format.Format(t).text);
    return 0;
}

int CmdWDTIM::BuildRequest(int, TFrameBytes& out) {
    return BuildParamsRequest(out);
}
