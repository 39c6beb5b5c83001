/*
 * Defines the panel's default object and event names and checks at compile time that each text
 * fills its 16 bytes.
 */
#include "text/panel_texts_names.h"

// Kind k has its Italian name at 2k and its English one at 2k + 1: ZONA is 2, ZONE is 3. Names
// alike in both languages, such as TIMER, are still written twice to keep this pairing.
constexpr std::array<std::string_view, 28> ObjectNameTable{
    "AREA            ", "PARTITION       ", //
    "ZONA            ", "ZONE            ", //
    "CODICE          ", "CODE            ", //
    "LETTORE         ", "READER          ", //
    "TAST.           ", "KEYPAD          ", //
    "ESPAN.          ", "EXPAN.          ", //
    "CHIAVE          ", "KEY             ", //
    "NUMERO          ", "NUMBER          ", //
    "SCENARIO        ", "SCENARIO        ", //
    "TIMER           ", "TIMER           ", //
    "EMERGENZA       ", "SHORTCUT        ", //
    "RELE'           ", "RELAY           ", //
    "USCITA          ", "OUTPUT          ", //
    "SIRENA          ", "SOUNDER         ", //
};

constexpr std::array<EventName, 8> EventNameTable{{
    {"Furto           ", "Burglary        "},
    {"Furto vol. basso", "BurglaryVolumeLo"},
    {"Incendio        ", "Fire            "},
    {"Sabotaggio      ", "Tamper          "},
    {"Preallarme      ", "Pre-alarm       "},
    {"Tecnologico     ", "Automation      "},
    {"Segnalazione    ", "Squawk          "},
    {"Campanello      ", "Chime           "},
}};

namespace {

// The panel reserves exactly 16 bytes per name.
constexpr bool allSixteenWide() {
    // An entry left out of either table would be an empty view of size 0, so a table that is too
    // short fails here too.
    for (std::string_view name : ObjectNameTable) {
        if (name.size() != 16)
            return false;
    }
    for (const EventName& name : EventNameTable) {
        if (name.italian.size() != 16 || name.english.size() != 16)
            return false;
    }
    return true;
}
static_assert(allSixteenWide(), "every object and event name is 16 characters");

} // namespace
