#pragma once

#include "service/debug_bank.h"
#include "service/debug_transfer.h"

#include <cstddef>
#include <string>

class ProgressSink;

// What the "Debug" page's controls hold when a command reads them.
struct DebugPageInputs {
    std::string portText = "1";         // "Linea Seriale"
    std::string addressText = "0x8800"; // "Indirizzo"
    std::string countText = "20";       // "Numero"
    std::string pageText = "0";         // "Dispositivo"
    std::string alignmentText = "16";   // "Allineamento"
    DebugMemoryChoice memory;           // device list and memory boxes
    bool textView = false;              // "Ascii"
    bool frames128 = false;             // "128 Byte"
    bool positionScramble = false;      // "Criptazione dati"
    bool powerSupply = false;           // "Alimentatore"
    bool directNetwork = false;         // the mode flag of "Usa IP"
    bool olderBoard = false;            // the mode flag of "Usa Nvo/K"
    DebugBoard board;                   // host list, user name, password, port, "Ricevitore radio"
};

// The page as its read and write commands see it. Dump texts are 8-bit:
// one byte per character, the character whose code is the byte.
class DebugPageView {
  public:
    virtual ~DebugPageView() = default;

    virtual DebugPageInputs inputs() const = 0;
    // The dump's text, each character as its 8-bit code ('?' for a character
    // no byte stands for), and its length in characters.
    virtual std::string dumpText() const = 0;
    virtual void replaceDump(const std::string& text) = 0;
    virtual void clearDump() = 0;
    virtual void appendDump(const std::string& text) = 0;
    // The "Numero" field.
    virtual void setCount(std::size_t count) = 0;
    // Clears "Lettura continua", which ends the repeated reading.
    virtual void stopContinuousRead() = 0;
    // The page's channel to the user: its own gauge for the link's transfers,
    // message boxes and the event pump.
    virtual ProgressSink& sink() = 0;
};
