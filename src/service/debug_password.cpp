/*
 * Supplies the starting password; without existing settings it returns the default and does not
 * open a Settings object.
 */
#include "service/debug_password.h"

#include "app/settings.h"

namespace {

constexpr const char* passwordKey = "/ip_address/password";
constexpr const char* factoryPassword = "zimt";

} // namespace

std::string initialDebugPassword() {
    if (!Settings::exists())
        return factoryPassword;
    const Settings settings(Settings::mainWindowApp);
    return settings.readText(passwordKey, factoryPassword);
}
