#pragma once

#include "app/progress_sink.h"

#include <deque>
#include <string>
#include <vector>

// A ProgressSink for tests: records everything a procedure reports and
// answers each question from a script. A question the script does not
// expect fails the test.
class ScriptedSink : public ProgressSink {
public:
    struct Question {
        std::string text;
        std::string caption;
        AskButtons buttons;
    };

    // Queues the answer to the next question.
    ScriptedSink& answer(Answer a);

    void clearLog() override;
    void log(const std::string& text) override;
    void showGauge(int range) override;
    void setGauge(int value) override;
    void setRange(int range) override;
    void attachGauge() override { attached_ = true; }
    bool gaugeAttached() const override { return attached_; }
    void detachGauge() override { attached_ = false; }
    void beginProcedure() override { ++begun_; running_ = true; }
    void endProcedure() override;
    Answer ask(const std::string& text, const std::string& caption, AskButtons buttons) override;
    void pumpEvents() override { ++pumps_; }

    // Everything logged since the last clearLog.
    const std::string& logText() const { return log_; }
    // Everything logged since construction, clears included.
    const std::string& fullLog() const { return fullLog_; }
    const std::vector<Question>& questions() const { return questions_; }
    const std::vector<int>& gaugeValues() const { return gaugeValues_; }
    const std::vector<int>& gaugeRanges() const { return gaugeRanges_; }
    int gaugeValue() const { return gaugeValue_; }
    int gaugeRange() const { return gaugeRange_; }
    bool gaugeVisible() const { return gaugeVisible_; }
    bool running() const { return running_; }
    int beginCount() const { return begun_; }
    int endCount() const { return ended_; }
    int pumpCount() const { return pumps_; }
    std::size_t unansweredCount() const { return answers_.size(); }

private:
    std::deque<Answer> answers_;
    std::vector<Question> questions_;
    std::string log_;
    std::string fullLog_;
    std::vector<int> gaugeValues_;
    std::vector<int> gaugeRanges_;
    int gaugeValue_ = 0;
    int gaugeRange_ = 100;
    bool gaugeVisible_ = false;
    bool attached_ = false;
    bool running_ = false;
    int begun_ = 0;
    int ended_ = 0;
    int pumps_ = 0;
};
