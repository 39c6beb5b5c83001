#include "ui/window_progress_sink.h"

#include "text/message_ids.h"
#include "link/failure_report.h"
#include "link/panel_link.h"
#include "ui/catalogue_text.h"
#include "ui/event_pump.h"
#include "ui/update_page.h"

#include <wx/button.h>
#include <wx/gauge.h>
#include <wx/msgdlg.h>
#include <wx/textctrl.h>
#include <wx/toplevel.h>

#include <algorithm>
#include <iostream>

namespace {

long messageBoxStyle(AskButtons buttons) {
    switch (buttons) {
    case AskButtons::YesNo:
        return wxYES_NO | wxICON_QUESTION;
    case AskButtons::OkCancel:
        return wxOK | wxCANCEL;
    case AskButtons::YesNoCancel:
        return wxYES_NO | wxCANCEL | wxICON_QUESTION;
    case AskButtons::Ok:
        break;
    }
    return wxOK;
}

Answer answerFrom(int result, AskButtons buttons) {
    switch (result) {
    case wxID_YES:
        return Answer::Yes;
    case wxID_NO:
        return Answer::No;
    case wxID_OK:
        return Answer::Ok;
    default:
        // Escape on a Yes/No box is no answer to the question: take it as No.
        return buttons == AskButtons::YesNo ? Answer::No : Answer::Cancel;
    }
}

} // namespace

WindowProgressSink::WindowProgressSink(wxTopLevelWindow& window, UpdatePage& page, ProcedureContext& context)
    : window_(window), page_(page), context_(context) {}

void WindowProgressSink::clearLog() {
    page_.log()->Clear();
}

void WindowProgressSink::log(const std::string& text) {
    page_.log()->AppendText(wxString::FromUTF8(text));
}

void WindowProgressSink::showGauge(int range) {
    wxGauge* gauge = page_.gauge();
    gauge->Show();
    gauge->SetValue(0);
    setRange(range);
}

void WindowProgressSink::setGauge(int value) {
    // The toolkit rejects values outside the range; a procedure's overshoot just fills the bar.
    wxGauge* gauge = page_.gauge();
    gauge->SetValue(std::clamp(value, 0, gauge->GetRange()));
}

void WindowProgressSink::setRange(int range) {
    wxGauge* gauge = page_.gauge();
    const int value = gauge->GetValue();
    gauge->SetRange(std::max(range, 1));
    gauge->SetValue(std::min(value, gauge->GetRange()));
}

void WindowProgressSink::beginProcedure() {
    procedureBegun_ = true;
    setProcedureButtonsEnabled(false);
    // The repaint of the disabled buttons is among the events processed here.
    // A forced repaint waits for the display server: one per button held the
    // event loop for all of them in a row, so only the last one is forced.
    window_.Refresh();
    for (int i = 0; i < maxEventsAtBegin && processOnePendingEvent(); ++i) {
    }
    repaintWindow();
}

void WindowProgressSink::endProcedure() {
    procedureBegun_ = false;
    page_.gauge()->Hide();
    setProcedureButtonsEnabled(true);
    page_.searchPanelButton()->Enable(!context_.lanMode);
    page_.voiceButton()->SetLabel(catalogueText(Msg::voiceButton));
    context_.voiceUpdateRunning = false;
}

void WindowProgressSink::setProcedureButtonsEnabled(bool enabled) {
    for (wxButton* button : page_.procedureButtons())
        button->Enable(enabled);
}

Answer WindowProgressSink::ask(const std::string& text, const std::string& caption, AskButtons buttons) {
    // Support gets the exchange behind a communication box; the user gets the box only.
    if (isCommunicationFailureText(text))
        if (const std::string line = failedExchangeLine(panelLink()); !line.empty())
            std::clog << line << std::endl;
    wxMessageDialog box(&window_, wxString::FromUTF8(text), wxString::FromUTF8(caption),
                        messageBoxStyle(buttons));
    return answerFrom(box.ShowModal(), buttons);
}

void WindowProgressSink::pumpEvents() {
    offerVoiceStop();
    processOnePendingEvent();
}

// While the voice board update transfers messages its button turns into "Stop".
void WindowProgressSink::offerVoiceStop() {
    wxButton* voice = page_.voiceButton();
    if (!context_.voiceUpdateRunning || voice->IsEnabled())
        return;
    voice->SetLabel("Stop");
    voice->Enable();
}

void WindowProgressSink::repaintWindow() {
    window_.Refresh();
    window_.Update();
}
