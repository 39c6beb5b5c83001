/*
 * Bounds the host list and stores it; the list is passed in and handed back, so no state is kept
 * here.
 */
#include "service/debug_hosts.h"

#include "app/settings.h"

namespace DebugHosts {
namespace {

constexpr const char* countKey = "/ip_address/Count";

std::string hostKey(std::size_t index) {
    return "/ip_address/IP_" + std::to_string(index);
}

} // namespace

std::vector<std::string> afterConfirming(std::vector<std::string> hosts, const std::string& host) {
    // Leaves at most 19 entries, so the append ends at 20.
    while (hosts.size() >= maxHosts)
        hosts.erase(hosts.begin());
    hosts.push_back(host);
    return hosts;
}

void save(const std::vector<std::string>& hosts) {
    Settings settings(Settings::mainWindowApp);
    // Keys at or beyond this count are not touched.
    settings.writeInt(countKey, static_cast<long>(hosts.size()));
    for (std::size_t i = 0; i < hosts.size(); ++i)
        settings.writeText(hostKey(i), hosts[i]);
    settings.flush();
}

} // namespace DebugHosts
