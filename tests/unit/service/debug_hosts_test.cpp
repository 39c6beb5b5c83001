/*
 * Checks how the list of debug hosts changes when a host is confirmed, how it is stored, and how
 * the initial debug password is chosen. Confirming is a plain list-to-list step, while saving and
 * the password go through the settings, so those tests first move into a temporary directory. The
 * hosts and the password share the ip_address section of the settings.
 */
#include "app/settings.h"
#include "service/debug_hosts.h"
#include "service/debug_password.h"
#include "temporary_directory.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

std::vector<std::string> savedHosts(std::size_t count) {
    std::vector<std::string> hosts;
    for (std::size_t i = 0; i < count; ++i)
        hosts.push_back("10.0.0." + std::to_string(i));
    return hosts;
}

} // namespace

TEST(DebugHosts, AFullListGivesWayFromItsOldestEntry) {
    // The built-in entry and 20 saved ones: both the built-in and the oldest saved go.
    std::vector<std::string> list = {DebugHosts::builtInHost};
    for (const std::string& host : savedHosts(20))
        list.push_back(host);
    const std::vector<std::string> updated = DebugHosts::afterConfirming(list, "192.168.5.5");
    ASSERT_EQ(updated.size(), 20u);
    EXPECT_EQ(updated.front(), "10.0.0.1");
    EXPECT_EQ(updated.back(), "192.168.5.5");
}

TEST(DebugHosts, AHostIsAppendedEvenWhenListed) {
    const std::vector<std::string> updated =
        DebugHosts::afterConfirming({DebugHosts::builtInHost}, DebugHosts::builtInHost);
    EXPECT_EQ(updated, (std::vector<std::string>{DebugHosts::builtInHost, DebugHosts::builtInHost}));
}

TEST(DebugHosts, TheSettingsKeepTheWholeList) {
    const TemporaryWorkingDirectory directory;
    const std::vector<std::string> hosts = {DebugHosts::builtInHost, "10.1.1.1", "board.local"};
    DebugHosts::save(hosts);
    // Opened after the save, so the values come from what was stored; the default of -1 tells a
    // missing count from a real one.
    const Settings settings(Settings::mainWindowApp);
    EXPECT_EQ(settings.readInt("/ip_address/Count", -1), 3);
    EXPECT_EQ(settings.readText("/ip_address/IP_0"), DebugHosts::builtInHost);
    EXPECT_EQ(settings.readText("/ip_address/IP_1"), "10.1.1.1");
    EXPECT_EQ(settings.readText("/ip_address/IP_2"), "board.local");
}

TEST(DebugPassword, TheFactoryPasswordUnlessTheSettingsNameAnother) {
    const TemporaryWorkingDirectory directory;
    EXPECT_EQ(initialDebugPassword(), "zimt");
    // The unnamed stream closes at the end of this statement, so the file is complete before the
    // password is read again.
    std::ofstream(Settings::fileName) << "[ip_address]\npassword=s3cret\n";
    EXPECT_EQ(initialDebugPassword(), "s3cret");
}
