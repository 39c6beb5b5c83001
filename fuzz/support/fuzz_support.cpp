#include "fuzz_support.h"

#include "app/clock.h"

#include <algorithm>

void useInstantClock() {
    static ManualClock clock;
    installClock(&clock);
}

std::size_t ReplyBytes::take(std::uint8_t* destination, std::size_t count) {
    std::size_t taken = 0;
    while (taken < count && !exhausted()) {
        if (left_.empty())
            left_ = all_;
        const std::size_t piece = std::min(count - taken, left_.size());
        std::copy_n(left_.begin(), piece, destination + taken);
        left_ = left_.subspan(piece);
        taken += piece;
    }
    return taken;
}

long FuzzByteStream::readFor(std::uint8_t* destination, std::size_t count, unsigned) {
    return static_cast<long>(replies_.take(destination, count));
}

int FuzzLanTransport::fill(std::uint8_t* destination, std::size_t length, const LanBlockContext* context) {
    if (replies_.take(destination, length) == length)
        return 0;
    if (context)
        context->errorFlag = true;
    return 1;
}

int FuzzLanTransport::readFrame(std::uint8_t* destination, std::uint32_t, std::uint16_t length, std::uint8_t,
                                std::uint8_t) {
    return fill(destination, length, nullptr) == 0 ? 0 : -1;
}

int FuzzLanTransport::readBlock(std::uint8_t* destination, std::uint32_t, std::uint32_t length, std::uint8_t,
                                std::uint8_t, const LanBlockContext& context) {
    return fill(destination, length, &context);
}

int FuzzLanTransport::readExtendedBlock(std::uint8_t* destination, std::uint32_t, std::uint32_t length,
                                        std::uint8_t, const LanBlockContext& context) {
    return fill(destination, length, &context) == 0 ? 0 : -1;
}

FuzzedPanel::FuzzedPanel(std::span<const std::uint8_t> replies, ReplyBytes::Repeat repeat)
    : transport_(replies, repeat) {
    useInstantClock();
    link_.setLanTransport(&transport_);
    link_.setLanMode(true);
    installPanelLink(&link_);
    link_.open(1);
}

FuzzedPanel::~FuzzedPanel() {
    link_.close();
    installPanelLink(nullptr);
}

Answer FuzzSink::ask(const std::string&, const std::string&, AskButtons buttons) {
    const bool yes = yesAnswers_ > 0;
    --yesAnswers_;
    switch (buttons) {
    case AskButtons::Ok:
        return Answer::Ok;
    case AskButtons::OkCancel:
        return yes ? Answer::Ok : Answer::Cancel;
    case AskButtons::YesNo:
    case AskButtons::YesNoCancel:
        return yes ? Answer::Yes : Answer::No;
    }
    return Answer::No;
}
