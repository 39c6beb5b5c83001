/*
 * Builds the program's own messages in Italian, English or Hungarian, as UTF-8 strings. Nearly all
 * of them pass their three versions to one helper, which asks the message catalogue for the
 * current language at that moment, so a text made earlier does not follow a later change of
 * language. Values are either set into each whole sentence or placed between two translated
 * pieces, depending on whether the word order allows it. The functions only compose text: checking
 * the port, path or file is left to the caller.
 */
#include "text/program_texts.h"

#include "text/message_catalogue.h"

namespace {

// All three versions are built by the caller before one is chosen, so the arguments should stay
// free of side effects. The result is a copy and does not depend on the temporaries passed in.
std::string inCurrentLanguage(const std::string& italian, const std::string& english,
                              const std::string& hungarian) {
    switch (MessageCatalogue::current()) {
    case MessageCatalogue::English:
        return english;
    case MessageCatalogue::Hungarian:
        return hungarian;
    // Italian also serves any language value without a case of its own.
    default:
        return italian;
    }
}

// Joins the numbers in the order given, repeats included: {3, 7, 12} gives "3, 7, 12", and an
// empty vector gives an empty string.
std::string numberList(const std::vector<int>& numbers) {
    std::string list;
    for (const int number : numbers)
        list += (list.empty() ? "" : ", ") + std::to_string(number);
    return list;
}

} // namespace

namespace ProgramText {

// For {2, 5} the English line is "Sirens not updated: 2, 5" and a newline. An empty vector would
// still give the heading, so whether there is anything to report must be settled before the call.
std::string sirensNotUpdatedLine(const std::vector<int>& numbers) {
    return inCurrentLanguage("Sirene non aggiornate: ", "Sirens not updated: ", "Nem frissített szirénák: ") +
           numberList(numbers) + "\n";
}

std::string isolatorsNotUpdatedLine(const std::vector<int>& numbers) {
    return inCurrentLanguage(
               "Isolatori non aggiornati: ", "Isolators not updated: ", "Nem frissített leválasztók: ") +
           numberList(numbers) + "\n";
}

// No newline at the end, unlike the log lines above; a caller that writes it to a log has to add
// one.
std::string highSpeedNotTaken() {
    return inCurrentLanguage(
        "La centrale non risponde a 115200 bps dopo il comando: la seriale resta a 57600 bps.",
        "The panel does not answer at 115200 bps after the command: the serial line stays at 57600 bps.",
        "A központ a parancs után nem válaszol 115200 bps-en: a soros vonal 57600 bps marad.");
}

// The blank line inside each version separates the reason from the remedy. The option name and the
// README heading are the same in all three, because they must be typed or found literally.
std::string placeholderFirmwareRefused() {
    return inCurrentLanguage(
        "Questa versione del programma contiene firmware dimostrativo generato, non quello del "
        "produttore: inviarlo a un dispositivo reale lo renderebbe inutilizzabile. Funziona solo con il "
        "simulatore.\n\nPer aggiornare impianti reali, compilare il programma con i file del produttore: "
        "cmake -DVESTA_VENDOR_DIR=<cartella dei file> (vedere README, \"Against real hardware\").",
        "This build carries generated placeholder firmware, not the manufacturer's: sent to a real "
        "device it would make it unusable. It works with the simulator only.\n\nTo update real "
        "installations, build the program with the manufacturer's files: cmake "
        "-DVESTA_VENDOR_DIR=<directory of the files> (see README, \"Against real hardware\").",
        "Ez a változat generált helyettesítő firmware-t tartalmaz, nem a gyártóét: valódi eszközre "
        "küldve használhatatlanná tenné. Csak a szimulátorral működik.\n\nValódi rendszerek "
        "frissítéséhez fordítsa a programot a gyártó fájljaival: cmake "
        "-DVESTA_VENDOR_DIR=<a fájlok mappája> (lásd README, \"Against real hardware\").");
}

// The number falls in the middle of the sentence in all three languages, so the language is asked
// for twice, once for each side. 300 gives "There is no COM300: the port numbers go from 1 to
// 255." The limits are fixed words here; a change of the accepted range must be made in the texts
// as well.
std::string comNumberOutOfRange(int comNumber) {
    return inCurrentLanguage("La porta COM", "There is no COM", "Nincs COM") + std::to_string(comNumber) +
           inCurrentLanguage(" non esiste: le porte vanno da COM1 a COM255.",
                             ": the port numbers go from 1 to 255.",
                             " port: a portszámok 1 és 255 között vannak.");
}

// Whole sentences are passed here, because Hungarian puts an article before the port name while
// the others begin with it.
std::string comNumberNotMapped(int comNumber) {
    const std::string com = "COM" + std::to_string(comNumber);
    return inCurrentLanguage(com + " non corrisponde a nessuna porta seriale.",
                             com + " is not connected to any serial device.",
                             "A(z) " + com + " nincs soros eszközhöz rendelve.");
}

std::string notASerialPort(const std::string& devicePath) {
    return inCurrentLanguage(
        devicePath + " non è una porta seriale: controllare a che cosa è associata la porta COM "
                     "nel file delle impostazioni ([serial]).",
        devicePath + " is not a serial port: check what the COM number is mapped to in the "
                     "settings file ([serial]).",
        "A(z) " + devicePath +
            " nem soros port: ellenőrizze, mihez van rendelve a COM port "
            "a beállítási fájlban ([serial]).");
}

// The command is the same in all languages: for the group dialout it reads "(sudo usermod -aG
// dialout $USER)". $USER stays as written, for the user's shell to expand. The advice to log in
// again matters, since a running session keeps the groups it started with.
std::string serialPortNotPermitted(const std::string& devicePath, const std::string& group) {
    const std::string command = " (sudo usermod -aG " + group + " $USER)";
    return inCurrentLanguage("Nessun permesso di aprire " + devicePath +
                                 ". Aggiungere l'utente al gruppo \"" + group + "\" che la possiede" +
                                 command + ", poi rientrare nella sessione.",
                             "No permission to open " + devicePath + ". Add your user to the group \"" +
                                 group + "\" that owns it" + command + ", then log in again.",
                             "Nincs jogosultság a(z) " + devicePath +
                                 " megnyitásához. Vegye fel a felhasználót a "
                                 "tulajdonos \"" +
                                 group + "\" csoportba" + command + ", majd jelentkezzen be újra.");
}

// The path comes first in every language, so only the words after it are translated.
std::string serialPortBusy(const std::string& devicePath) {
    return devicePath + inCurrentLanguage(" è usata da un altro programma.", " is in use by another program.",
                                          ": egy másik program használja.");
}

// The port is a long so that a rejected number can be shown as it was given: 70000 gives "TCP port
// out of range: 70000 (1 to 65535)."
std::string tcpPortOutOfRange(long port) {
    return inCurrentLanguage("Porta TCP non valida: ", "TCP port out of range: ", "Érvénytelen TCP port: ") +
           std::to_string(port) +
           inCurrentLanguage(" (da 1 a 65535).", " (1 to 65535).", " (1 és 65535 között).");
}

// Ends at the closing quote with no full stop, which leaves room for an explanation to be
// appended.
std::string unknownHost(const std::string& host) {
    return inCurrentLanguage("Indirizzo sconosciuto: \"", "Unknown host: \"", "Ismeretlen cím: \"") + host +
           "\"";
}

std::string settingsFileNote(const std::string& path, const SettingsFileCheck& check) {
    // An unreadable file is reported before the line count is looked at, so ignored lines go
    // unmentioned in that case.
    if (!check.readable)
        return inCurrentLanguage(
            "Il file delle impostazioni " + path +
                " contiene byte che non sono testo: quello che segue non viene letto e il "
                "programma non modificherà il file. Correggerlo o cancellarlo.\n",
            "The settings file " + path +
                " contains bytes that are not text: what follows them is not read, and the "
                "program will not change the file. Correct or delete it.\n",
            "A(z) " + path +
                " beállítási fájl nem szöveges bájtokat tartalmaz: az utánuk következő részt a "
                "program nem olvassa be, és a fájlt nem módosítja. Javítsa vagy törölje.\n");
    // An empty string means there is nothing to report; the caller can append the result to the
    // log without testing it.
    if (check.ignoredLines == 0)
        return {};
    const std::string count = std::to_string(check.ignoredLines);
    const std::string first = std::to_string(check.firstIgnoredLine);
    return inCurrentLanguage(
        "Il file delle impostazioni " + path + " ha " + count + " righe non leggibili (la prima è la riga " +
            first + "), ignorate.\n",
        "The settings file " + path + " has " + count + " unreadable line(s) (the first is line " + first +
            "); they were ignored.\n",
        "A(z) " + path + " beállítási fájlban " + count + " olvashatatlan sor van (az első a(z) " + first +
            ". sor); ezeket a program figyelmen kívül hagyta.\n");
}

// The reason lands inside the parentheses that the first piece opens and the second closes, so it
// should bring none of its own around it.
std::string supportTraceNotOpened(const std::string& reason) {
    return inCurrentLanguage("Impossibile aprire il file di traccia (", "The trace file cannot be opened (",
                             "A nyomkövetési fájl nem nyitható meg (") +
           reason +
           inCurrentLanguage("): si prosegue senza traccia.\n", "): working on without trace.\n",
                             "): a program nyomkövetés nélkül folytatja.\n");
}

// The same in every language; it starts with its own separator, so it can be added straight to a
// title.
std::string demoBuildMark() {
    return " - demo build";
}

} // namespace ProgramText
