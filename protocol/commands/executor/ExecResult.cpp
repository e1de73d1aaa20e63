/*
 * Builds outcomes on top of ComLibException, whose main code serves as the kind.
 */
#include "ExecResult.h"

namespace norvaq::com {

ExecResult::ExecResult() : ComLibException(Success, std::string()) {}

ExecResult::ExecResult(int code) : ComLibException(Error, std::string()) {
    if (code != 0) codes_.push_back(code);
}

ExecResult::ExecResult(int kind, const std::string& message, int firstCode, int secondCode)
    : ComLibException(kind, message), message_(message) {
    // Skipped zeros shift the list: codes 0 and 101 are stored as {101}, so a position alone does
    // not tell which argument it was.
    if (firstCode != 0) codes_.push_back(firstCode);
    if (secondCode != 0) codes_.push_back(secondCode);
}

}  // namespace norvaq::com
