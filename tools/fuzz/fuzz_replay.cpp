// Any bytes as a replay file: the parser either reads them or throws a ReplayError.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "stage/record/replay.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    try {
        stage::ParseReplay(std::string_view(reinterpret_cast<const char*>(data), size), "fuzz.replay");
    } catch (const stage::ReplayError&) {
    }
    return 0;
}
