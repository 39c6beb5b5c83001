#include "panel/programming_data.h"

#include <array>

// Stands in for the programming-data transfer until it is in this build: the
// update then carries nothing over.

int convertToRelease51(ProgressSink&, int, const std::string&) {
    return 0;
}

int writeProgramming(ProgressSink&, int) {
    return 0;
}

int userCodeOptionsLength(int modelIndex) {
    constexpr std::array<int, 4> lengths{54, 58, 64, 53};
    return modelIndex >= 0 && modelIndex < 4 ? lengths[static_cast<std::size_t>(modelIndex)] : 0;
}
