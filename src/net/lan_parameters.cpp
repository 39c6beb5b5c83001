/*
 * Moves the LAN settings between the settings file, the dialog's fields and the link, and tests
 * the panel connection. Fields are length-checked by refuseLanParameters, which copyLanParameters
 * does not repeat, so the check belongs before the copy. Outcomes come back as message numbers for
 * the caller to show.
 */
#include "net/lan_parameters.h"

#include "app/settings.h"
#include "link/frame_codec.h"
#include "link/lan_link.h"
#include "link/panel_link.h"
#include "net/lan_settings.h"
#include "panel/panel_info.h"
#include "panel/panel_tables.h"
#include "text/message_catalogue.h"
#include "text/message_ids.h"

#include <array>

std::string EntryRefusal::text() const {
    // The cast matches the %d in the message, which takes an int.
    return MessageCatalogue::format(message, static_cast<int>(limit));
}

LanParameterFields readLanParameterFields() {
    const Settings settings(Settings::lanApp);
    // The password field starts empty, because saveLanParameters never writes one.
    return {settings.readText(LanSettingsKey::host), settings.readText(LanSettingsKey::port),
            settings.readText(LanSettingsKey::userName), std::string()};
}

std::optional<EntryRefusal> refuseLanParameters(const LanParameterFields& fields) {
    // A length equal to the limit is accepted. Only the first entry that is too long is reported,
    // so others may still be refused on the next try.
    if (characterCount(fields.host) > LanLink::maxHostLength)
        return EntryRefusal{Msg::hostTooLong, LanLink::maxHostLength};
    if (characterCount(fields.userName) > LanLink::maxUserNameLength)
        return EntryRefusal{Msg::userNameTooLong, LanLink::maxUserNameLength};
    if (characterCount(fields.password) > LanLink::maxPasswordLength)
        return EntryRefusal{Msg::passwordTooLong, LanLink::maxPasswordLength};
    return std::nullopt;
}

void copyLanParameters(const LanParameterFields& fields, LanLink& link) {
    const std::string password = narrowToLowBytes(fields.password);
    link.setBoard(narrowToLowBytes(fields.host), decimalValue(fields.port), password);
    link.setUserName(narrowToLowBytes(fields.userName));
    link.setPassword(password);
}

void saveLanParameters(const LanParameterFields& fields) {
    Settings settings(Settings::lanApp);
    settings.writeText(LanSettingsKey::host, fields.host);
    // Stored as a number, although readLanParameterFields reads the port back as text.
    settings.writeInt(LanSettingsKey::port, decimalValue(fields.port));
    settings.writeText(LanSettingsKey::userName, fields.userName);
    settings.flush();
}

Notice testPanelConnection(PanelLink& link) {
    // A failed open returns without closing, and it is the only case that carries the link's own
    // failure text.
    if (link.open(0) != 0)
        return {Msg::unableToOpenPort, Msg::errorCaption, link.openFailureText()};
    std::array<std::uint8_t, PanelRegister::modelCodeLength> code{};
    const int read = link.readBlock(code.data(), PanelRegister::modelCode, code.size(), registerBank, 0);
    // Closed before the read result is examined, so a failed read does not leave the link open.
    link.close();
    if (read != 0)
        return {Msg::readingError, Msg::errorCaption, {}};
    // The code has no terminating zero, so the view is given its length explicitly.
    const std::optional<int> model =
        modelIndexOf(std::string_view(reinterpret_cast<const char*>(code.data()), code.size()));
    if (!model)
        return {Msg::noPanelIdentified, Msg::errorCaption, {}};
    return {panelModel(*model)->foundMessage, Msg::warningCaption, {}};
}
