#include "text/program_texts.h"

#include "text/message_catalogue.h"

namespace {

std::string inCurrentLanguage(const char* italian, const char* english, const char* hungarian) {
    switch (MessageCatalogue::current()) {
    case MessageCatalogue::English:
        return english;
    case MessageCatalogue::Hungarian:
        return hungarian;
    default:
        return italian;
    }
}

std::string numberList(const std::vector<int>& numbers) {
    std::string list;
    for (const int number : numbers)
        list += (list.empty() ? "" : ", ") + std::to_string(number);
    return list;
}

} // namespace

namespace ProgramText {

std::string sirensNotUpdatedLine(const std::vector<int>& numbers) {
    return inCurrentLanguage("Sirene non aggiornate: ", "Sirens not updated: ", "Nem frissített szirénák: ") +
           numberList(numbers) + "\n";
}

std::string isolatorsNotUpdatedLine(const std::vector<int>& numbers) {
    return inCurrentLanguage(
               "Isolatori non aggiornati: ", "Isolators not updated: ", "Nem frissített leválasztók: ") +
           numberList(numbers) + "\n";
}

std::string highSpeedNotTaken() {
    return inCurrentLanguage(
        "La centrale non risponde a 115200 bps dopo il comando: la seriale resta a 57600 bps.",
        "The panel does not answer at 115200 bps after the command: the serial line stays at 57600 bps.",
        "A központ a parancs után nem válaszol 115200 bps-en: a soros vonal 57600 bps marad.");
}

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

std::string supportTraceNotOpened(const std::string& reason) {
    return inCurrentLanguage("Impossibile aprire il file di traccia (", "The trace file cannot be opened (",
                             "A nyomkövetési fájl nem nyitható meg (") +
           reason +
           inCurrentLanguage("): si prosegue senza traccia.\n", "): working on without trace.\n",
                             "): a program nyomkövetés nélkül folytatja.\n");
}

std::string demoBuildMark() {
    return " - demo build";
}

} // namespace ProgramText
