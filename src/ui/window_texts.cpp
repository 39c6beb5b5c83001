/*
 * Picks one of three built-in translations each time a text is requested, so a language change
 * shows at the next call while strings already handed out keep their wording. The public functions
 * pass their variants to one shared selector.
 */
#include "ui/window_texts.h"

#include "text/message_catalogue.h"

namespace {

// Italian is the fallback for any language without a case here. The literals are read as UTF-8,
// which the accented Hungarian letters depend on.
wxString inCurrentLanguage(const char* italian, const char* english, const char* hungarian) {
    switch (MessageCatalogue::current()) {
    case MessageCatalogue::English:
        return wxString::FromUTF8(english);
    case MessageCatalogue::Hungarian:
        return wxString::FromUTF8(hungarian);
    default:
        return wxString::FromUTF8(italian);
    }
}

} // namespace

wxString closeRefusedText() {
    return inCurrentLanguage(
        "Un aggiornamento e' in corso: attendere la fine prima di chiudere il programma.",
        "An update is in progress: wait until it ends before closing the program.",
        "Frissítés van folyamatban: várja meg a végét, mielőtt bezárja a programot.");
}

// The text ends its own line: "X" gives "X: not available in this build" and a newline.
wxString procedureNotAvailableText(const wxString& label) {
    return label + inCurrentLanguage(": non disponibile in questa versione\n",
                                     ": not available in this build\n",
                                     ": ebben a változatban nem érhető el\n");
}

wxString copyLogText() {
    return inCurrentLanguage("Copia", "Copy", "Másolás");
}

wxString saveLogText() {
    return inCurrentLanguage("Salva log…", "Save log…", "Napló mentése…");
}

wxString logNotSavedText(const wxString& path) {
    return inCurrentLanguage("Impossibile scrivere il file ", "Unable to write the file ",
                             "Nem sikerült írni a fájlt: ") +
           path;
}
