// libFuzzer target: extractBetween on arbitrary source, markers, start
// position and case flag, checked against the plain character walk.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <string>

#include "../settings/extract_reference.h"
#include "settings/extract.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    const bool caseSensitive = input.ConsumeBool();
    const long startPosition = input.ConsumeIntegralInRange<long>(-2, 260);
    const std::string startMarker = input.ConsumeRandomLengthString(32);
    const std::string endMarker = input.ConsumeRandomLengthString(32);
    const std::string source = input.ConsumeRemainingBytesAsString();

    const std::string value = settings::extractBetween(source, startMarker, endMarker, startPosition, caseSensitive);
    if (value != reference::extractBetween(source, startMarker, endMarker, startPosition, caseSensitive)) {
        __builtin_trap();
    }
    return 0;
}
