/*
 * Decides whether firmware images may go to a target. The cases that need no judgement of the
 * target are settled first; only a placeholder image bound for a target that may exist leads to
 * the simulator check. That check looks at the resolved path of a serial device or the literal
 * address of a host, and a function kept in static storage can replace it. A refusal shows a box
 * before it returns false.
 */
#include "link/placeholder_guard.h"

#include "images/placeholder_items.h"
#include "link/panel_link.h"
#include "text/message_catalogue.h"
#include "text/message_ids.h"
#include "text/program_texts.h"

#include <arpa/inet.h>

#include <algorithm>
#include <filesystem>
#include <cctype>
#include <climits>
#include <cstdlib>
#include <memory>

namespace {

// Built on the first call, so it is ready even for a caller that runs during static
// initialisation. The reference lets overrideCheck set the same object that firmwareMayBeSent
// reads.
std::function<bool(const LinkTarget&)>& overriddenCheck() {
    static std::function<bool(const LinkTarget&)> check;
    return check;
}

// Symbolic links are followed, so a link to /dev/pts/3 counts as well. A path that does not
// resolve gives null and so false. realpath allocates the result here, hence the deleter that
// calls free.
bool isPseudoTerminal(const std::string& path) {
    std::unique_ptr<char, decltype(&std::free)> resolved(realpath(path.c_str(), nullptr), &std::free);
    return resolved && std::string_view(resolved.get()).starts_with("/dev/pts/");
}

bool isLoopbackHost(std::string host) {
    // The cast matters: tolower is undefined for negative values other than EOF, which a plain
    // char can hold.
    std::transform(host.begin(), host.end(), host.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (host == "localhost")
        return true;
    in_addr v4{};
    if (inet_pton(AF_INET, host.c_str(), &v4) == 1)
        return (ntohl(v4.s_addr) >> 24) == 127;
    in6_addr v6{};
    return inet_pton(AF_INET6, host.c_str(), &v6) == 1 && IN6_IS_ADDR_LOOPBACK(&v6);
}

} // namespace

namespace SimulatorTarget {

bool isSimulator(const LinkTarget& target) {
    switch (target.kind) {
    case LinkTarget::Kind::SerialDevice:
        return isPseudoTerminal(target.name);
    case LinkTarget::Kind::NetworkHost:
        return isLoopbackHost(target.name);
    case LinkTarget::Kind::Nothing:
        break;
    }
    return false;
}

void overrideCheck(std::function<bool(const LinkTarget&)> check) {
    overriddenCheck() = std::move(check);
}

} // namespace SimulatorTarget

bool firmwareMayBeSent(ProgressSink& sink, std::span<const FirmwareImage> images, const LinkTarget& target) {
    if (target.kind == LinkTarget::Kind::Nothing)
        return true;
    // A device that is not there cannot be written to: the open fails and says why.
    if (target.kind == LinkTarget::Kind::SerialDevice && !std::filesystem::exists(target.name))
        return true;
    // Also true for an empty list of images, which is therefore let through.
    if (std::none_of(images.begin(), images.end(), ImageCatalogue::isPlaceholder))
        return true;
    const auto& check = overriddenCheck();
    // An override that is set decides alone; isSimulator is then not asked.
    if (check ? check(target) : SimulatorTarget::isSimulator(target))
        return true;
    sink.ask(ProgramText::placeholderFirmwareRefused(), MessageCatalogue::text(Msg::errorCaption),
             AskButtons::Ok);
    return false;
}

LinkTarget panelLinkTarget(const PanelLink& link, int port) {
    return link.target(port);
}
