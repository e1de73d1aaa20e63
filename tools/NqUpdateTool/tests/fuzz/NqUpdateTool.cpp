// Fuzz entry: the update checker's two inputs from outside. The first byte picks one: the
// control file beside the program (its bytes as read), or the server's version-information
// reply, read for the item and language of the tests' control file.
#include <cstdint>
#include <string_view>
#include <vector>

#include "check/UpdateRecord.h"
#include "check/UpdateReply.h"
#include "control/UpdateControlValues.h"
#include "log/UpdateLog.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    if (data[0] % 2 == 0) {
        UpdateControlValues values;
        ParseControlText(bytes, values);
    } else {
        UpdateLog log;
        std::vector<UpdateRecord> results;
        const ReplyContext context{L"KVX844DC_App", L"jpn", &log, [](const UpdateRecord&) {}};
        ParseUpdateReply(bytes, context, results);
    }
    return 0;
}
