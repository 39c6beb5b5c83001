/*
 * Wraps the device-specific hooks so that each request is logged with its outcome, and lets a
 * planned read fault silence a read before the device sees it.
 */
#include "sim/bus/bus_device.h"

namespace sim::bus {

std::optional<Bytes> BusDevice::read(std::uint32_t address, std::size_t length) {
    std::optional<Bytes> answer;
    if (!config_.faults.read.take())
        answer = answerRead(address, length);
    received_.push_back({Received::Op::Read, address, length, {}, answer.has_value()});
    return answer;
}

bool BusDevice::write(std::uint32_t address, const Bytes& data) {
    // An empty write never reaches acceptWrite, but is still logged as unanswered.
    const bool answered = !data.empty() && acceptWrite(address, data);
    received_.push_back({Received::Op::Write, address, data.size(), data, answered});
    return answered;
}

std::optional<Bytes> BusDevice::readExtended(std::uint32_t address, std::size_t length) {
    std::optional<Bytes> answer;
    // Extended reads draw on the same fault count as plain reads.
    if (!config_.faults.read.take())
        answer = answerExtendedRead(address, length);
    received_.push_back({Received::Op::ExtendedRead, address, length, {}, answer.has_value()});
    return answer;
}

} // namespace sim::bus
