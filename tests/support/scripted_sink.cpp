/*
 * Records what a procedure reports and hands out scripted answers in the order they were queued.
 * Log text goes to two buffers, of which clearLog empties only one, so cleared text can still be
 * checked.
 */
#include "support/scripted_sink.h"

#include <gtest/gtest.h>

ScriptedSink& ScriptedSink::answer(Answer a) {
    answers_.push_back(a);
    return *this;
}

void ScriptedSink::clearLog() { log_.clear(); }

void ScriptedSink::log(const std::string& text) {
    log_ += text;
    fullLog_ += text;
}

void ScriptedSink::showGauge(int range) {
    gaugeVisible_ = true;
    gaugeValue_ = 0;
    gaugeRange_ = range;
}

void ScriptedSink::setGauge(int value) {
    gaugeValue_ = value;
    gaugeValues_.push_back(value);
}

void ScriptedSink::setRange(int range) {
    gaugeRange_ = range;
    gaugeRanges_.push_back(range);
}

void ScriptedSink::endProcedure() {
    ++ended_;
    running_ = false;
    gaugeVisible_ = false;
}

Answer ScriptedSink::ask(const std::string& text, const std::string& caption, AskButtons buttons) {
    questions_.push_back({text, caption, buttons});
    // An unscripted question fails the test without stopping it, so the procedure gets the most
    // cautious answer its buttons allow and can finish.
    if (answers_.empty()) {
        ADD_FAILURE() << "unexpected question: [" << caption << "] " << text;
        return buttons == AskButtons::YesNo ? Answer::No : Answer::Ok;
    }
    Answer a = answers_.front();
    answers_.pop_front();
    return a;
}
