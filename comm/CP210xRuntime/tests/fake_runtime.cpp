// Stand-ins for a broken bridge runtime, so the device libraries' handling of each can be
// shown: built without the latch function (NQ_FAKE_WITHOUT_FUNCTION), or with one that fails.
#include <stdint.h>

#include "nq/export.h"

#ifdef NQ_FAKE_WITHOUT_FUNCTION
NQ_EXTERN_C NQ_EXPORT int CP210xRT_SomethingElse(void) {
    return 0;
}
#else
NQ_EXTERN_C NQ_EXPORT int CP210xRT_ReadLatch(int /*fd*/, uint8_t* /*latch*/) {
    return 4;
}
#endif
