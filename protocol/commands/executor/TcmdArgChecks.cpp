/*
 * Checks optional request parameters by reading them through the TcmdPrms getters and throwing
 * when a value does not fit. A getter's null result means absent for bytes and text, but for
 * numbers it can also mean unreadable, so the number checks ask has first.
 */
#include "TcmdArgChecks.h"

#include "ArgException.h"

namespace norvaq::com {
namespace {

std::string ArgName(const Tcmd& command, const std::string& key) {
    return command.name() + "." + key;
}

}  // namespace

void CheckIntArg(const Tcmd& command, const std::string& key, int lowest, int highest) {
    // Without this test an absent parameter would give null below and be reported as an illegal
    // type.
    if (!command.request.has(key)) return;
    const auto value = command.request.getInt(key);
    ThrowUnless(value != nullptr, ArgException::IllegalTypeFunctor(ArgName(command, key)));
    // Both bounds are inclusive. The dereference relies on the null case having been thrown above.
    ThrowUnless(*value >= lowest && *value <= highest,
                ArgException::IllegalValueFunctor(ArgName(command, key)));
}

void CheckBytesArg(const Tcmd& command, const std::string& key, std::size_t fewest,
                   std::size_t most) {
    const auto value = command.request.getBytes(key);
    if (!value) return;
    ThrowUnless(value->size() >= fewest && value->size() <= most,
                ArgException::IllegalValueFunctor(ArgName(command, key)));
}

void CheckTextArg(const Tcmd& command, const std::string& key, std::size_t fewest,
                  std::size_t most) {
    const auto value = command.request.getString(key);
    if (!value) return;
    // Counts only the text before the first NUL: the bytes 41 42 00 43 (hex) have length 2 here
    // but 4 in CheckBytesArg.
    ThrowUnless(value->size() >= fewest && value->size() <= most,
                ArgException::IllegalValueFunctor(ArgName(command, key)));
}

void CheckTextIsArg(const Tcmd& command, const std::string& key, const std::string& want) {
    const auto value = command.request.getString(key);
    if (!value) return;
    ThrowUnless(*value == want, ArgException::IllegalValueFunctor(ArgName(command, key)));
}

void CheckUInt32Arg(const Tcmd& command, const std::string& key) {
    if (!command.request.has(key)) return;
    ThrowUnless(command.request.getUInt32(key) != nullptr,
                ArgException::IllegalTypeFunctor(ArgName(command, key)));
}

}  // namespace norvaq::com
