// Procedures as the window runs them: the locking of the buttons, the
// context, the stop question, message boxes and closing while one runs.
#include "window_fixture.h"

#include "text/message_catalogue.h"
#include "ui/close_refused_notice.h"
#include "ui/event_pumping_clock.h"
#include "ui/window_texts.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/dialog.h>
#include <wx/evtloop.h>
#include <wx/gauge.h>
#include <wx/textctrl.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

#include <chrono>
#include <thread>

using namespace MainWindowId;

namespace {

// Runs small lambdas as procedures of the real window and inspects its controls from inside them
// and after they return. The sink passed to a body locks and unlocks the buttons with
// beginProcedure and endProcedure, while the context brings in the window's values and takes the
// found port back. A body has finished by the time run returns, so it may capture the test's
// locals by reference. Later tests cover closing, which waits for a running procedure or modal
// dialog, and pauses during which events are still handled.
const wxWindowID procedureButtons[] = {
    ID_BUTTON1,  ID_BUTTON2,  ID_BUTTON3,  ID_BUTTON4,  ID_BUTTON5,  ID_BUTTON6,  ID_BUTTON7,
    ID_BUTTON8,  ID_BUTTON11, ID_BUTTON12, ID_BUTTON13, ID_BUTTON14, ID_BUTTON15, ID_BUTTON16,
    ID_BUTTON17, ID_BUTTON18, ID_BUTTON19, ID_BUTTON22, ID_BUTTON23, ID_BUTTON31, ID_BUTTON32,
};

class ProcedureTest : public WindowTest {
  protected:
    // Runs body as the procedure of the panel button.
    void run(const std::function<void(ProgressSink&, ProcedureContext&)>& body) {
        frame_->runProcedure({ID_BUTTON1, [&](ProgressSink& sink, ProcedureContext& context) {
                                  body(sink, context);
                                  return 0;
                              }});
    }

    // A caller can leave out one button whose state is meant to differ, as ID_BUTTON19 does in LAN
    // mode. The default wxID_NONE matches no id in the list, so all of them are checked.
    void expectProcedureButtonsEnabled(bool enabled, wxWindowID except = wxID_NONE) {
        for (wxWindowID id : procedureButtons) {
            if (id != except) {
                EXPECT_EQ(control<wxButton>(id)->IsEnabled(), enabled) << id;
            }
        }
    }
};

TEST_F(ProcedureTest, BeginLocksEveryProcedureButtonAndEndUnlocksThem) {
    startWindowInLanguage(1);
    run([&](ProgressSink& sink, ProcedureContext&) {
        sink.showGauge(40);
        sink.beginProcedure();
        expectProcedureButtonsEnabled(false);
        // The lock covers the procedure buttons only.
        // ClearingLanDuringAProcedureLeavesSearchPanelLocked depends on ID_CHECKBOX13 staying
        // usable here.
        for (wxWindowID stillUsable : {ID_CHECKBOX13, ID_TEXTCTRL2, ID_CHECKBOX7})
            EXPECT_TRUE(control<wxWindow>(stillUsable)->IsEnabled()) << stillUsable;
        EXPECT_TRUE(control<wxGauge>(ID_GAUGE1)->IsShown());
        EXPECT_EQ(control<wxGauge>(ID_GAUGE1)->GetRange(), 40);
        sink.endProcedure();
        expectProcedureButtonsEnabled(true);
        EXPECT_FALSE(control<wxGauge>(ID_GAUGE1)->IsShown());
    });
}

TEST_F(ProcedureTest, InLanModeSearchPanelStaysLockedAfterTheProcedure) {
    startWindowInLanguage(1);
    setChecked(ID_CHECKBOX13, true);
    run([&](ProgressSink& sink, ProcedureContext& context) {
        EXPECT_TRUE(context.lanMode);
        sink.beginProcedure();
        sink.endProcedure();
    });
    // LAN mode keeps ID_BUTTON19 disabled, so it is left out here and checked separately.
    // ID_BUTTON20 is not in procedureButtons and needs its own check too.
    expectProcedureButtonsEnabled(true, ID_BUTTON19);
    EXPECT_FALSE(control<wxButton>(ID_BUTTON19)->IsEnabled());
    EXPECT_TRUE(control<wxButton>(ID_BUTTON20)->IsEnabled());
}

TEST_F(ProcedureTest, ClearingLanDuringAProcedureLeavesSearchPanelLocked) {
    startWindowInLanguage(1);
    setChecked(ID_CHECKBOX13, true);
    run([&](ProgressSink& sink, ProcedureContext& context) {
        sink.beginProcedure();
        // The change reaches the running procedure's context at once, but the button must wait:
        // enabling it now would break the lock. It becomes usable after the procedure, when LAN
        // mode is off.
        setChecked(ID_CHECKBOX13, false);
        EXPECT_FALSE(context.lanMode);
        EXPECT_FALSE(control<wxButton>(ID_BUTTON19)->IsEnabled());
        sink.endProcedure();
    });
    EXPECT_TRUE(control<wxButton>(ID_BUTTON19)->IsEnabled());
}

TEST_F(ProcedureTest, ContextCarriesTheWindowsValuesAndTheFoundPortComesBack) {
    startWindowInLanguage(1);
    // ChangeValue sends no text event, so the context has to take this value from the control
    // itself when the procedure starts.
    control<wxTextCtrl>(ID_TEXTCTRL2)->ChangeValue("7");
    setChecked(ID_CHECKBOX7, true);
    control<wxTextCtrl>(ID_TEXTCTRL4)->ChangeValue("-12");
    run([&](ProgressSink&, ProcedureContext& context) {
        EXPECT_EQ(context.portNumber, 7);
        EXPECT_TRUE(context.clockCompensation);
        EXPECT_EQ(context.clockCorrection, "-12");
        EXPECT_EQ(context.serialNumber, "");
        EXPECT_FALSE(context.lanMode);
        context.portNumber = 3; // as scanPorts does
    });
    EXPECT_EQ(control<wxTextCtrl>(ID_TEXTCTRL2)->GetValue(), "3");

    // Text that is not a number gives port 0. The body leaves the port alone, so the field must
    // keep "COM1" and not be overwritten with 0.
    control<wxTextCtrl>(ID_TEXTCTRL2)->ChangeValue("COM1");
    run([&](ProgressSink&, ProcedureContext& context) { EXPECT_EQ(context.portNumber, 0); });
    EXPECT_EQ(control<wxTextCtrl>(ID_TEXTCTRL2)->GetValue(), "COM1");
}

TEST_F(ProcedureTest, ProcedureThatForgetsToEndStillUnlocksTheButtons) {
    startWindowInLanguage(1);
    // The body never calls endProcedure, so the unlocking and the hiding of the gauge must come
    // from runProcedure once the body returns.
    run([](ProgressSink& sink, ProcedureContext&) {
        sink.showGauge(100);
        sink.beginProcedure();
    });
    expectProcedureButtonsEnabled(true);
    EXPECT_FALSE(control<wxGauge>(ID_GAUGE1)->IsShown());
}

TEST_F(ProcedureTest, NoSecondProcedureStartsWhileOneRuns) {
    startWindowInLanguage(1);
    int innerRuns = 0;
    run([&](ProgressSink& sink, ProcedureContext&) {
        sink.beginProcedure();
        // Tries both ways in, a direct call and a button click. innerRuns counts only the direct
        // call; for the click, the sign is the log staying empty.
        frame_->runProcedure({ID_BUTTON2, [&](ProgressSink&, ProcedureContext&) { return ++innerRuns; }});
        click(ID_BUTTON16);
        sink.endProcedure();
    });
    EXPECT_EQ(innerRuns, 0);
    EXPECT_EQ(logText(), "");
}

TEST_F(ProcedureTest, ControlWithoutItsProcedureSaysSoInTheLog) {
    startWindowInLanguage(1);
    // The empty braces stand for a control with no procedure behind it: a line in the log is
    // expected and the buttons stay enabled.
    frame_->runProcedure({ID_BUTTON1, {}});
    EXPECT_EQ(logText(), "Control Panel Rev.5.11: not available in this build\n");
    expectProcedureButtonsEnabled(true);
}

TEST_F(ProcedureTest, LogAndGaugeFollowTheProcedure) {
    startWindowInLanguage(2);
    ProgressSink& sink = frame_->progressSink();
    auto* gauge = control<wxGauge>(ID_GAUGE1);

    sink.log(MessageCatalogue::text(0));
    // The sink adds no line end of its own, so each text has to bring one.
    sink.log("second\n");
    EXPECT_EQ(logText(), "Vestaline 701 panel észlelve\nsecond\n");
    sink.clearLog();
    EXPECT_EQ(logText(), "");

    sink.showGauge(50);
    sink.setGauge(20);
    EXPECT_EQ(gauge->GetValue(), 20);
    sink.setGauge(80); // beyond the range: a full bar, not a toolkit assertion
    EXPECT_EQ(gauge->GetValue(), 50);
    sink.setGauge(-3);
    EXPECT_EQ(gauge->GetValue(), 0);
    // A range of 0 is raised to 1, so the gauge is left with a usable range.
    sink.setRange(0);
    EXPECT_EQ(gauge->GetRange(), 1);

    // Being attached is separate from being shown: showGauge above did not attach the gauge, and
    // only attachGauge and detachGauge change this.
    EXPECT_FALSE(sink.gaugeAttached());
    sink.attachGauge();
    EXPECT_TRUE(sink.gaugeAttached());
    sink.detachGauge();
    EXPECT_FALSE(sink.gaugeAttached());
}

struct AskCase {
    AskButtons buttons;
    int pressed;
    Answer answer;
};

// The same wxID_CANCEL has two meanings: YesNo has no cancel answer, so it becomes No, while
// OkCancel and YesNoCancel report it as Cancel.
const AskCase askCases[] = {
    {AskButtons::Ok, wxID_OK, Answer::Ok},
    {AskButtons::YesNo, wxID_YES, Answer::Yes},
    {AskButtons::YesNo, wxID_NO, Answer::No},
    {AskButtons::YesNo, wxID_CANCEL, Answer::No}, // Escape
    {AskButtons::OkCancel, wxID_CANCEL, Answer::Cancel},
    {AskButtons::YesNoCancel, wxID_CANCEL, Answer::Cancel},
};

TEST_F(ProcedureTest, AskReturnsTheButtonPressed) {
    startWindowInLanguage(1);
    for (const AskCase& c : askCases) {
        Answer answer = Answer::Ok;
        // The call to ask sits inside the macro because it blocks until the box is answered; the
        // macro answers it with c.pressed.
        wxTEST_DIALOG(answer = frame_->progressSink().ask("Retry?", "Message", c.buttons),
                      ExpectMessageBox("Retry?", "Message", c.pressed));
        EXPECT_EQ(answer, c.answer) << int(c.buttons) << " " << c.pressed;
    }
}

// The parameter is the answer given to the stop question: true presses Yes, false presses No.
class VoiceStopTest : public ProcedureTest, public ::testing::WithParamInterface<bool> {};

TEST_P(VoiceStopTest, VoiceButtonAsksToStopTheRunningVoiceUpdate) {
    const bool yes = GetParam();
    startWindowInLanguage(1);
    auto* voice = control<wxButton>(ID_BUTTON7);
    run([&](ProgressSink& sink, ProcedureContext& context) {
        sink.beginProcedure();
        // The flag is set first and events are pumped next, so that the window can turn the locked
        // voice button into a usable Stop button before the checks.
        context.voiceUpdateRunning = true;
        sink.pumpEvents();
        EXPECT_TRUE(voice->IsEnabled());
        EXPECT_EQ(voice->GetLabel(), "Stop");

        wxTEST_DIALOG(click(ID_BUTTON7), ExpectMessageBox("Are you sure to stop message update?", "Confirm",
                                                          yes ? wxID_YES : wxID_NO));
        // Yes only records the request; the update still counts as running until endProcedure
        // clears the flag. It is up to the procedure to notice stopRequested and finish.
        EXPECT_EQ(context.stopRequested, yes);
        EXPECT_TRUE(context.voiceUpdateRunning);
        EXPECT_EQ(logText(), "");
        sink.endProcedure();
        EXPECT_FALSE(context.voiceUpdateRunning);
    });
    EXPECT_EQ(voice->GetLabel(), "Voice\nRev.5.00");
    EXPECT_TRUE(voice->IsEnabled());
}

// The name function makes the two runs appear as Yes and No in the test names instead of as 0 and
// 1.
INSTANTIATE_TEST_SUITE_P(Answers, VoiceStopTest, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "Yes" : "No"; });

TEST_F(ProcedureTest, CloseIsRefusedWhileAProcedureRunsWithoutHoldingIt) {
    startWindowInLanguage(1);
    bool procedureWentOn = false;
    run([&](ProgressSink& sink, ProcedureContext&) {
        sink.beginProcedure();
        // A modal box here would hold the procedure until answered.
        wxTEST_DIALOG(frame_->Close(), wxExpectModal<wxMessageDialog>(wxOK).Optional());
        procedureWentOn = true;
        settle();
        ASSERT_TRUE(frame_);
        EXPECT_FALSE(frame_->IsBeingDeleted());
        ASSERT_NE(frame_->closeRefusedNotice(), nullptr);
        EXPECT_TRUE(frame_->closeRefusedNotice()->IsShown());
        EXPECT_FALSE(frame_->closeRefusedNotice()->IsModal());
        EXPECT_EQ(frame_->closeRefusedNotice()->GetTitle(), "Warning");
        EXPECT_EQ(frame_->closeRefusedNotice()->text(), closeRefusedText());
        wxWindow* ok = frame_->closeRefusedNotice()->FindWindow(wxID_OK);
        ASSERT_NE(ok, nullptr);
        // The notice is not modal, so wxTEST_DIALOG cannot answer it. The button event is sent
        // straight to its OK button instead.
        wxCommandEvent press(wxEVT_BUTTON, wxID_OK);
        press.SetEventObject(ok);
        ok->GetEventHandler()->ProcessEvent(press);
        EXPECT_FALSE(frame_->closeRefusedNotice()->IsShown());
        sink.endProcedure();
    });
    EXPECT_TRUE(procedureWentOn);
    ASSERT_TRUE(frame_);
    // With no procedure running the same call is accepted. wxWidgets deletes a closed frame later,
    // from the event loop, so settle has to run before frame_ reads as null.
    frame_->Close();
    settle();
    EXPECT_FALSE(frame_);
}

TEST_F(ProcedureTest, TerminationDuringAProcedureClosesWhenItEnds) {
    startWindowInLanguage(1);
    run([&](ProgressSink& sink, ProcedureContext&) {
        sink.beginProcedure();
        frame_->closeWhenIdle();
        // Even a forced close must leave the window alive here, because the procedure is still
        // running on top of it and goes on using its sink.
        frame_->Close(true);
        settle();
        ASSERT_TRUE(frame_);
        EXPECT_FALSE(frame_->IsBeingDeleted());
        sink.endProcedure();
    });
    // Nothing calls Close again: the request made during the procedure has to be remembered and
    // carried out now.
    settle();
    EXPECT_FALSE(frame_);
}

TEST_F(ProcedureTest, TerminationWhileAModalDialogIsUpClosesAfterIt) {
    startWindowInLanguage(1);
    {
        // The block ends this dialog's life before the frame may go. A frame deletes its remaining
        // children, which must not happen to an object on the stack.
        wxDialog dialog(frame_.get(), wxID_ANY, "LAN Parameters");
        wxTimer whileShown;
        // ShowModal blocks the test, so the request is made from a timer that fires inside the
        // dialog's own loop. The handler must also end the dialog, or ShowModal would not return.
        whileShown.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
            frame_->closeWhenIdle();
            settle();
            EXPECT_TRUE(frame_ && !frame_->IsBeingDeleted());
            dialog.EndModal(wxID_CANCEL);
        });
        whileShown.StartOnce(20);
        dialog.ShowModal();
    }
    ASSERT_TRUE(frame_);
    // The window's 1-second timer finishes the close.
    for (int i = 0; i < 300 && frame_; ++i) {
        // 300 turns of 10 ms allow at least 3 seconds, enough for several ticks of a 1-second
        // timer; the loop stops as soon as the window is gone.
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        settle();
    }
    EXPECT_FALSE(frame_);
}

TEST_F(ProcedureTest, PausesKeepTheWindowProcessingEvents) {
    startWindowInLanguage(1);
    EventPumpingClock clock;
    installClock(&clock);
    bool handled = false;
    // The call is only queued here. It can run before the check only if sleepMs processes events
    // while it waits.
    frame_->CallAfter([&] { handled = true; });
    const std::uint64_t before = nowMs();
    sleepMs(60);
    const std::uint64_t slept = nowMs() - before;
    // The clock is a local object, so it has to be uninstalled before the test returns.
    installClock(nullptr);
    EXPECT_TRUE(handled);
    EXPECT_GE(slept, 60u);
}

TEST_F(ProcedureTest, PausesInTheRunningEventLoopKeepTheWindowAlive) {
    startWindowInLanguage(1);
    EventPumpingClock clock;
    installClock(&clock);
    bool handled = false;
    std::uint64_t slept = 0;
    auto* lan = control<wxCheckBox>(ID_CHECKBOX13);
    wxGUIEventLoop loop;
    // Started from a timer, as a click starts a procedure: from inside the loop.
    wxTimer start;
    start.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        frame_->CallAfter([&] { handled = true; });
        wxUIActionSimulator user;
        // Aims at the left end of the control, 6 pixels in and halfway down. The simulator
        // produces real mouse input, which the window sees only once events are processed.
        user.MouseMove(lan->GetScreenRect().GetLeftTop() + wxPoint(6, lan->GetSize().y / 2));
        user.MouseClick();
        const std::uint64_t before = nowMs();
        // The loop is held up inside this timer handler, so the queued call and the click can only
        // be delivered by the clock while it pauses.
        sleepMs(300);
        slept = nowMs() - before;
        loop.Exit();
    });
    start.StartOnce(1);
    loop.Run();
    installClock(nullptr);
    EXPECT_TRUE(handled);
    EXPECT_TRUE(lan->GetValue());
    // The click has to go all the way through: it ticks the box and also updates the window's
    // context.
    EXPECT_TRUE(frame_->procedureContext().lanMode);
    EXPECT_GE(slept, 300u);
}

} // namespace
