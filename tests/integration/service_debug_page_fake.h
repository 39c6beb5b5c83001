#pragma once

#include "service/debug_page_view.h"
#include "support/scripted_sink.h"

#include <optional>
#include <string>
#include <vector>

// The "Debug" page as a test sets it: its inputs, the dump's text, the
// "Lettura continua" box and the page's own sink (gauge, message boxes).
class FakeDebugPage : public DebugPageView {
  public:
    DebugPageInputs in;
    std::string dump = "untouched";
    std::vector<std::string> appended; // pieces appended since the last clear
    bool continuousRead = true;
    std::optional<std::size_t> countShown;
    ScriptedSink pageSink;

    DebugPageInputs inputs() const override { return in; }
    std::string dumpText() const override { return dump; }
    void replaceDump(const std::string& text) override { dump = text; }
    void clearDump() override {
        dump.clear();
        appended.clear();
    }
    void appendDump(const std::string& text) override {
        dump += text;
        appended.push_back(text);
    }
    void setCount(std::size_t count) override { countShown = count; }
    void stopContinuousRead() override { continuousRead = false; }
    ProgressSink& sink() override { return pageSink; }

    // The texts of the message boxes shown, in order.
    std::vector<std::string> messages() const {
        std::vector<std::string> texts;
        for (const ScriptedSink::Question& q : pageSink.questions())
            texts.push_back(q.text);
        return texts;
    }
};
