/*
 * Reads the active scenario's name from a simulated GSM communicator and checks both the result
 * and the raw request behind it. The code, port and LAN flag go in through the shared context, and
 * the name comes back through it; failures are told through a message box on the sink. Answers
 * must be queued before the call. The panel's trace shows whether anything reached the line, which
 * separates refusals made beforehand from failures during the exchange.
 */
#include "link_sim_fixture.h"
#include "service/scenario_read.h"
#include "text/message_catalogue.h"

namespace {

// The scenario read against a simulated installation whose GSM communicator
// has a scenario active for user code 0001.
class ScenarioReadOnTheLine : public LinkAgainstSimulator {
  protected:
    void SetUp() override {
        LinkAgainstSimulator::SetUp();
        MessageCatalogue::select(MessageCatalogue::English);
    }

    sim::Installation& startWithCommunicator() {
        sim::Scenario scenario = panelScenario();
        scenario.gsmScenarios = std::vector<sim::GsmScenario>{{"0001", "Casa notte"}, {"42", "Uscita"}};
        return startPanel(scenario);
    }

    // The trace is filtered by the start of its notes, so the result depends on the simulator's
    // wording: if that changes, the list comes back empty.
    static std::vector<sim::Bytes> rawRequests(const sim::Installation& panel) {
        std::vector<sim::Bytes> requests;
        for (const sim::TraceEntry& entry : panel.trace())
            if (entry.note.starts_with("GSM communicator"))
                requests.push_back(entry.data);
        return requests;
    }

    // Uses EXPECT because ASSERT cannot be used in a function that returns a value. The test goes
    // on after a failure, so each access checks for an empty list first.
    std::string onlyMessage() const {
        EXPECT_EQ(sink.questions().size(), 1u);
        EXPECT_EQ(sink.questions().empty() ? "" : sink.questions()[0].caption, "Message");
        return sink.questions().empty() ? "" : sink.questions()[0].text;
    }
};

} // namespace

TEST_F(ScenarioReadOnTheLine, TheActiveScenariosNameIsHandedBack) {
    sim::Installation& panel = startWithCommunicator();
    context.scenarioCode = "0001";
    ASSERT_EQ(readGsmScenario(sink, context), 0);
    // Names come back padded with spaces to 16 characters, and the padding is kept.
    EXPECT_EQ(context.scenarioName, "Casa notte      ");
    // After 0x02 come six code positions, one digit per byte, with 0xFF in the unused ones. The
    // last byte is the low byte of the sum of the others: 0x02 + 0x01 + 0xFF + 0xFF = 0x201, so
    // 0x01.
    const sim::Bytes expectedRequest = {0x02, 0x00, 0x00, 0x00, 0x01, 0xFF, 0xFF, 0x01};
    EXPECT_EQ(rawRequests(panel), std::vector<sim::Bytes>{expectedRequest});
    EXPECT_TRUE(sink.questions().empty());
    EXPECT_FALSE(link.isOpen());

    context.scenarioCode = "42";
    ASSERT_EQ(readGsmScenario(sink, context), 0);
    EXPECT_EQ(context.scenarioName, "Uscita          ");
}

TEST_F(ScenarioReadOnTheLine, NoActiveScenario) {
    startWithCommunicator();
    // The code is well formed but not configured, so the request is sent and the refusal comes
    // from the exchange.
    context.scenarioCode = "0002";
    sink.answer(Answer::Ok);
    EXPECT_NE(readGsmScenario(sink, context), 0);
    EXPECT_EQ(onlyMessage(), "Nessuno scenario attivo oppure codice non valido");
    EXPECT_FALSE(context.scenarioName);
}

TEST_F(ScenarioReadOnTheLine, NoCommunicatorAnswering) {
    startPanel(panelScenario());
    sink.answer(Answer::Ok);
    EXPECT_NE(readGsmScenario(sink, context), 0);
    EXPECT_EQ(onlyMessage(), "Errore il numero di caratteri ricevuto e' 0 ");
    EXPECT_FALSE(link.isOpen());
}

TEST_F(ScenarioReadOnTheLine, RefusedWithoutTouchingThePort) {
    const struct {
        const char* code;
        bool lan;
        std::string message;
    } cases[] = {
        {"12a", false, "Campo codice errato"},
        {"1234567", false, "Campo codice errato"},
        {"0001", true,
         "La lettura dello scenario usa la porta seriale: togliere la spunta a \"Lan\" e riprovare"},
    };
    // The communicator is present and would answer, so an empty trace at the end proves that
    // nothing was sent.
    sim::Installation& panel = startWithCommunicator();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        ScriptedSink fresh;
        fresh.answer(Answer::Ok);
        context.scenarioCode = c.code;
        context.lanMode = c.lan;
        EXPECT_NE(readGsmScenario(fresh, context), 0);
        ASSERT_EQ(fresh.questions().size(), 1u);
        EXPECT_EQ(fresh.questions()[0].text, c.message);
    }
    EXPECT_TRUE(panel.trace().empty());
}

TEST_F(ScenarioReadOnTheLine, APortThatCannotBeOpenedIsMessage76) {
    mapMissingDevice(5);
    context.portNumber = 5;
    sink.answer(Answer::Ok);
    EXPECT_NE(readGsmScenario(sink, context), 0);
    // Just the start of the text is compared; what follows it is left open.
    EXPECT_TRUE(onlyMessage().starts_with("Unable to open communication port"));
}
