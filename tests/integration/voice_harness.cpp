/*
 * Turns a described voice board into a simulator scenario, runs the update on it once and compares
 * memories. scenarioJson and directoryOf read the same Board, so the simulated panel and the
 * expectations start from the same list of recordings. The VoiceRun constructor does the whole
 * run; the methods below it only search the questions, the log and the writes it left behind.
 */
#include "voice_harness.h"

#include "devices/voice_update.h"
#include "images/brand_table.h"
#include "link/com_port_map.h"
#include "link/panel_link.h"
#include "sim/voice/voice_board.h"
#include "text/message_catalogue.h"

#include <cstdio>
#include <sstream>

namespace voice_test {

std::string scenarioJson(const Board& board, const std::string& status) {
    std::ostringstream out;
    out << R"({"model": "704", "release": "5.1", "brand": 1, "status": )" << status
        << R"(, "voiceBoard": {"release": ")" << board.release << R"(", "messages": [)";
    const char* separator = "";
    for (const BoardMessage& m : board.messages) {
        out << separator << R"({"number": )" << m.number << R"(, "type": )" << m.type << R"(, "start": )"
            << m.start << R"(, "length": )" << m.length << "}";
        separator = ", ";
    }
    out << "]";
    // `more` goes in as raw JSON, so it must be complete members without a leading comma.
    // directoryOf does not see it.
    if (!board.more.empty())
        out << ", " << board.more;
    out << "}}";
    return out.str();
}

voice_expected::Directory directoryOf(const Board& board) {
    voice_expected::Directory directory;
    for (const BoardMessage& m : board.messages) {
        const sim::voice::Message message{m.number, m.type, m.start, m.start + m.length, m.number};
        directory[m.number] = {m.start, m.start + m.length, m.type,
                               sim::voice::VoiceBoard::recording(message)};
    }
    return directory;
}

std::vector<BoardMessage> laidOut(const std::vector<int>& numbers, std::uint32_t start, std::uint32_t length,
                                  std::uint16_t type) {
    std::vector<BoardMessage> messages;
    for (int number : numbers) {
        messages.push_back({number, type, start, length});
        // Ends are exclusive, so with length 100 the starts run 5000, 5116, 5232.
        start += length + 16;
    }
    return messages;
}

VoiceRun::VoiceRun(const std::string& scenarioJson, const std::vector<Answer>& answers,
                   const std::string& stopAfter) {
    sim_ = std::make_unique<sim::Installation>(sim::Scenario::fromJson(scenarioJson));
    sim_->start();
    // Taken before the update and again once the simulator has stopped. The 0x420000 bytes include
    // the marker at markerAddress.
    before_ = sim_->memory(254, 0, 0, 0x420000);
    for (Answer answer : answers)
        sink_.answer(answer);

    // `link` is local and its address is installed for the program, so the call with nullptr must
    // come before the constructor returns.
    PanelLink link;
    link.setPortMap(ComPortMap({{1, sim_->ptyPath()}}, false));
    installPanelLink(&link);
    installClock(&clock_);
    MessageCatalogue::select(MessageCatalogue::English);
    selectBrand(1);

    ProcedureContext context;
    context.portNumber = 1;
    if (!stopAfter.empty())
        sink_.stopWhenLogged(stopAfter, context);
    runVoiceUpdate(sink_, context);
    sink_.stopWhenLogged("", context);

    installClock(nullptr);
    installPanelLink(nullptr);
    sim_->stop();
    after_ = sim_->memory(254, 0, 0, 0x420000);
}

std::vector<std::string> VoiceRun::boxTexts() const {
    std::vector<std::string> texts;
    for (const auto& question : sink_.questions())
        texts.push_back(question.text);
    return texts;
}

std::vector<std::string> VoiceRun::notices() const {
    std::vector<std::string> lines;
    const std::string& log = sink_.fullLog();
    const std::string mark = "\nATTENTION";
    // A notice runs from the newline before ATTENTION to the one that ends its line, both
    // included. The search resumes one character on, so the closing newline of one notice can also
    // open the next, and two adjacent lines give two notices.
    for (std::size_t at = log.find(mark); at != std::string::npos; at = log.find(mark, at + 1))
        lines.push_back(log.substr(at, log.find('\n', at + 1) - at + 1));
    return lines;
}

std::vector<sim::MemoryWrite> VoiceRun::boardWrites() const {
    std::vector<sim::MemoryWrite> found;
    for (const sim::MemoryWrite& write : sim_->writes())
        if (write.bank == 254)
            found.push_back(write);
    return found;
}

int VoiceRun::commandsAt(std::uint32_t address) const {
    int count = 0;
    for (const sim::MemoryWrite& write : sim_->writes())
        count += write.bank == 0 && write.address == address;
    return count;
}

std::string firstDifference(const Bytes& expected, const Bytes& actual) {
    if (expected.size() != actual.size())
        return "sizes differ";
    // The index is also the board address, because both memories are read from address 0.
    for (std::size_t i = 0; i < expected.size(); ++i)
        if (expected[i] != actual[i]) {
            char text[96];
            std::snprintf(text, sizeof text, "first difference at 0x%06zX: expected %02X, found %02X", i,
                          expected[i], actual[i]);
            return text;
        }
    return "equal";
}

} // namespace voice_test
