#pragma once
// A command argument that cannot be sent: thrown by the commands' validate before anything goes
// to the base unit, through ThrowUnless. The name tells which argument: the command name, a
// point and the key ("WRUST.NUM"), or the bare command name ("EISOH"). The executor reports it
// as an ExecResult of kind 5 whose message is that name.
#include <functional>
#include <string>

#include "ComLibException.h"

namespace norvaq::com {

class ArgException : public ComLibException {
  public:
    enum Type : int {
        NotFound = 0,
        NotNeed = 1,
        IllegalType = 2,   // not of the expected form, e.g. no decimal integer
        IllegalValue = 3,  // of the right form but out of range, or a required object missing
        IllegalSettings = 4,
        Logic = 5,
    };

    // what(): the type name, a blank and the name in double quotes, then " (code)" when the
    // code is not 0.
    ArgException(int type, const std::string& name, int code = 0);
    ArgException(const ArgException&) = default;
    ArgException(ArgException&&) = default;
    ArgException& operator=(const ArgException&) = default;
    ArgException& operator=(ArgException&&) = default;
    ~ArgException() override = default;

    // "ArgException m_type=<type name> m_name=<name> m_code=<code>".
    std::string describe() const override;

    int type() const { return m_type; }
    const std::string& name() const { return m_name; }

    // "NotFound" ... "Logic"; any other value "Unkown(<value>)", spelled as it always was.
    static std::string typeName(int type);

    // Makers for ThrowUnless: the exception is only built when a check fails.
    static std::function<ArgException()> IllegalTypeFunctor(const std::string& name, int code = 0);
    static std::function<ArgException()> IllegalValueFunctor(const std::string& name, int code = 0);

  private:
    int m_type;
    std::string m_name;
};

// Throws what make() returns unless the condition holds.
template <typename MakeException>
void ThrowUnless(bool condition, const MakeException& make) {
    if (!condition) throw make();
}

}  // namespace norvaq::com
