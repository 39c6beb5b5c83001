/*
 * Checks how answers of older boards are judged: a query answer yields an identity if its length
 * and sum are right, and short answers are judged by their last byte and by how many bytes
 * arrived.
 */
#include "devices/older_board_answers.h"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

namespace {

using namespace OlderBoardAnswer;

std::vector<std::uint8_t> queryAnswer() {
    std::vector<std::uint8_t> answer{0x10, 0x20, 0x30, 0x40, 0x50, 0x60, 0x70, 1, 2, 3, 4, 5, 6};
    // The sum is kept modulo 256: the 13 bytes add up to 469, so the last byte is 0xD5. The
    // identity is the six bytes before it.
    answer.push_back(static_cast<std::uint8_t>(std::accumulate(answer.begin(), answer.end(), 0u)));
    return answer;
}

TEST(OlderBoardAnswers, IdentityNeedsAWholeQueryAnswerWithItsSum) {
    EXPECT_EQ(identityOf(queryAnswer()), (Identity{1, 2, 3, 4, 5, 6}));
    std::vector<std::uint8_t> wrongSum = queryAnswer();
    ++wrongSum.back();
    EXPECT_FALSE(identityOf(wrongSum));
    std::vector<std::uint8_t> cut = queryAnswer();
    cut.pop_back();
    EXPECT_FALSE(identityOf(cut));
    EXPECT_FALSE(identityOf({}));
}

TEST(OlderBoardAnswers, AcknowledgementAndSwitchOverByWhatCame) {
    const std::vector<std::uint8_t> acknowledgement{0, 0, 0, 0x5C};
    const std::vector<std::uint8_t> switched{0, 0, 0, 0xAA};
    const struct {
        const char* name;
        const std::vector<std::uint8_t>& answer;
        // The count decides before the content: 4 is a whole answer, 0 a closed connection, -1 a
        // timeout. A full buffer with fewer bytes received acknowledges nothing.
        long received;
        bool acknowledges;
        SwitchOver switchOver;
    } cases[] = {
        {"whole acknowledgement", acknowledgement, 4, true, SwitchOver::Refused},
        {"whole switch-over answer", switched, 4, false, SwitchOver::Answered},
        {"cut short by the board", switched, 3, false, SwitchOver::Refused},
        {"closed as it switched over", switched, 0, false, SwitchOver::Closed},
        {"no answer in time", acknowledgement, -1, false, SwitchOver::Refused},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(acknowledges(c.answer, c.received, 0x5C), c.acknowledges) << c.name;
        EXPECT_EQ(switchOverOf(c.answer, c.received), c.switchOver) << c.name;
    }
}

} // namespace
