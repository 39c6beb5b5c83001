/*
 * Takes the older board's address, port and password from the settings to the dialog, and from the
 * dialog to the link and the settings. Reading and refusing change nothing; only confirming does.
 * Confirming repeats none of the length checks, so refuseOlderBoardAddress has to be asked first.
 */
#include "net/older_board_address.h"

#include "app/settings.h"
#include "link/lan_link.h"
#include "net/lan_settings.h"
#include "text/message_ids.h"

OlderBoardAddressFields readOlderBoardAddressFields() {
    const Settings settings(Settings::lanApp);
    OlderBoardAddressFields fields;
    for (std::size_t i = 0; i < fields.address.size(); ++i)
        fields.address[i] = settings.readText(LanSettingsKey::olderBoardAddress[i]);
    fields.port = settings.readText(LanSettingsKey::olderBoardPort);
    return fields;
}

std::string joinedAddress(const OlderBoardAddressFields& fields) {
    return fields.address[0] + "." + fields.address[1] + "." + fields.address[2] + "." + fields.address[3];
}

std::optional<EntryRefusal> refuseOlderBoardAddress(const OlderBoardAddressFields& fields) {
    // Characters are counted, not UTF-8 bytes, because narrowToLowBytes hands the link one byte
    // for each character.
    if (characterCount(joinedAddress(fields)) > LanLink::maxHostLength)
        return EntryRefusal{Msg::hostTooLong, LanLink::maxHostLength};
    if (characterCount(fields.password) > LanLink::maxPasswordLength)
        return EntryRefusal{Msg::passwordTooLong, LanLink::maxPasswordLength};
    return std::nullopt;
}

void confirmOlderBoardAddress(const OlderBoardAddressFields& fields, LanLink& link) {
    link.setBoard(narrowToLowBytes(joinedAddress(fields)), decimalValue(fields.port),
                  narrowToLowBytes(fields.password));
    link.setAddressConfirmed(true);
    Settings settings(Settings::lanApp);
    for (std::size_t i = 0; i < fields.address.size(); ++i)
        settings.writeText(LanSettingsKey::olderBoardAddress[i], fields.address[i]);
    // The port is stored as the parsed number, not as typed: "80x" is kept as 80.
    settings.writeInt(LanSettingsKey::olderBoardPort, decimalValue(fields.port));
    settings.flush();
}
