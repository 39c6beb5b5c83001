/*
 * Maps fault kinds to names and back through one table, and picks the planned fault for a frame
 * number.
 */
#include "sim/fault.h"

#include <array>
#include <utility>

namespace sim {
namespace {

constexpr std::array<std::pair<FaultKind, std::string_view>, 5> kNames{{
    {FaultKind::NoReply, "noReply"},
    {FaultKind::BadChecksum, "badChecksum"},
    {FaultKind::ShortReply, "shortReply"},
    {FaultKind::LateReply, "lateReply"},
    {FaultKind::HangUp, "hangUp"},
}};

} // namespace

std::string_view faultName(FaultKind kind) {
    for (const auto& [k, name] : kNames)
        if (k == kind)
            return name;
    return "?";
}

std::optional<FaultKind> faultKindByName(std::string_view name) {
    for (const auto& [k, n] : kNames)
        if (n == name)
            return k;
    return std::nullopt;
}

std::optional<Fault> FaultPlan::forFrame(int number) const {
    // The range is half open: frame 3 with count 2 covers frames 3 and 4, not 5. Walking backwards
    // makes the newest match the first one found.
    for (auto f = faults_.rbegin(); f != faults_.rend(); ++f)
        if (number >= f->frame && number < f->frame + f->count)
            return *f;
    return std::nullopt;
}

} // namespace sim
