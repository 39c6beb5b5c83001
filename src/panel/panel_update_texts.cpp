/*
 * Builds the update's own messages in Italian or English, choosing by the catalogue's current
 * language each time a text is requested. The two boot loader notes are made to be appended to
 * another message; the other texts stand alone and assure the user that the panel is unchanged.
 */
#include "panel/panel_update_texts.h"

#include "text/message_catalogue.h"

namespace PanelUpdateText {
namespace {

// Any language other than Italian falls back to English. The choice is made per call, so a text
// composed of several pieces calls this once for each piece.
std::string inLanguage(const char* italian, const char* english) {
    return MessageCatalogue::current() == MessageCatalogue::Italian ? italian : english;
}

} // namespace

// The closing line break ends the log entry, since stopWithNote puts this note last.
std::string leftInBootLoader() {
    return inLanguage("La centrale e' rimasta nel suo boot loader e non funziona finche' non viene "
                      "aggiornata di nuovo: ripetere l'aggiornamento della centrale.\n",
                      "The control panel is left in its boot loader and does not work until it is "
                      "updated again: start the control panel update again.\n");
}

// Worded as a possibility, for a stop where it is unclear whether the panel still runs its
// application.
std::string mayBeInBootLoader() {
    return inLanguage("La centrale potrebbe essere rimasta nel suo boot loader: se non funziona, ripetere "
                      "l'aggiornamento della centrale.\n",
                      "The control panel may be left in its boot loader: if it does not work, start the "
                      "control panel update again.\n");
}

// The release is placed as received between two translated halves that carry the quotation marks:
// for 6.0 the English text begins: Control panel release "6.0" is not known.
std::string unknownRelease(const std::string& release) {
    return inLanguage("Release della centrale \"", "Control panel release \"") + release +
           inLanguage("\" sconosciuta: la centrale non e' stata modificata.",
                      "\" is not known: the control panel has not been changed.");
}

std::string release10On701() {
    return inLanguage("Una centrale 701 con release 1.0 non puo' essere aggiornata: la centrale non e' "
                      "stata modificata.",
                      "A 701 control panel at release 1.0 cannot be updated: the control panel has not "
                      "been changed.");
}

// Like the text below, this one says that the panel has not been modified, so it may be used only
// before the first write to the panel.
std::string legacyUpdaterNeedsWine() {
    return inLanguage("L'aggiornamento alla release 2.11B e' un programma Windows: serve un livello di "
                      "compatibilita' Windows (wine), che non e' installato. La centrale non e' stata "
                      "modificata.",
                      "The update to release 2.11B is a Windows program: it needs a Windows "
                      "compatibility layer (wine), which is not installed. The control panel has not "
                      "been changed.");
}

std::string legacyUpdaterNotWritten() {
    return inLanguage("Impossibile scrivere il programma di aggiornamento alla release 2.11B in una "
                      "cartella temporanea. La centrale non e' stata modificata.",
                      "The update program for release 2.11B could not be written to a temporary "
                      "folder. The control panel has not been changed.");
}

} // namespace PanelUpdateText
