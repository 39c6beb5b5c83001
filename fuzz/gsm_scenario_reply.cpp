// The GSM communicator's reply to the scenario read: up to 22 bytes, fewer when the line went quiet.
#include "service/scenario_read.h"

#include <algorithm>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    ScenarioRead::meaningOf({data, std::min(size, ScenarioRead::replySize)});
    return 0;
}
