// The older network board's answers during its update: the query, the
// blocks' acknowledgements and the switch-over. Input: the count the link
// reported (-1 up to 14), the running sum, then the answer's bytes.
#include "devices/older_board_answers.h"

#include <algorithm>
#include <array>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2)
        return 0;
    const long received = static_cast<long>(data[0] % (OlderBoardAnswer::queryLength + 2)) - 1;
    const std::uint8_t sum = data[1];
    std::array<std::uint8_t, OlderBoardAnswer::queryLength> query{};
    std::copy_n(data + 2, std::min(size - 2, query.size()), query.begin());
    const std::span<const std::uint8_t> acknowledgement =
        std::span(query).first(OlderBoardAnswer::acknowledgementLength);
    if (received == static_cast<long>(query.size()))
        OlderBoardAnswer::identityOf(query);
    OlderBoardAnswer::acknowledges(acknowledgement, received, sum);
    OlderBoardAnswer::switchOverOf(acknowledgement, received);
    return 0;
}
