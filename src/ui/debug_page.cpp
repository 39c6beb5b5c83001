/*
 * Builds the debug page, where device memory is read and written as text, and converts between its
 * controls and plain values. inputs() takes a snapshot of the fields for an operation, and the
 * dump methods carry bytes into and out of the text control, one character per byte. The check box
 * handlers keep dependent controls and the two network mode flags in step. Continuous reading
 * works by a timer that replays the read button's event and is rearmed after each read while its
 * box stays ticked.
 */
#include "ui/debug_page.h"

#include "app/settings.h"
#include "service/debug_password.h"
#include "ui/label_fit.h"
#include "ui/main_window_ids.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/gauge.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <utility>

using namespace MainWindowId;

namespace {

// Everything below the dump and its gauge sits in three rows.
constexpr int firstRow = 508;
// Rows are 24 pixels apart and most fields 22 high, which leaves 2 pixels between them.
constexpr int secondRow = 532;
constexpr int thirdRow = 556;

std::string utf8(const wxString& text) {
    return text.utf8_string();
}

// The toolkit's text control refuses a NUL character (and with it the whole
// text): the dump shows the byte 0 as the symbol for NUL, and takes it back as 0.
constexpr wxUniChar::value_type nulSymbol = 0x2400;

// The dump holds one character per byte: the character whose code is the byte.
wxString fromBytes(const std::string& bytes) {
    wxString text;
    text.reserve(bytes.size());
    for (const char byte : bytes) {
        // Without the unsigned step a byte such as 0xE9 would be negative where char is signed,
        // and would not become character 233.
        const auto code = static_cast<unsigned char>(byte);
        text += wxUniChar(code == 0 ? nulSymbol : code);
    }
    return text;
}

} // namespace

DebugPage::DebugPage(wxWindow* parent) : wxPanel(parent, ID_PANEL2) {
    // Laid out, as the update page, for the 8-point dialog font of the original platform.
    SetFont(wxFont(8, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL));
    // The font is set before this point because child controls take over their parent's font when
    // they are created. The controls must exist before anything below or outside uses their
    // pointers.
    createDumpAndCommands();
    createMemoryOptions();
    createNetworkControls();

    // Both network boxes share one handler, as do both memory boxes; the handler tells them apart
    // by the event's id.
    Bind(wxEVT_CHECKBOX, &DebugPage::onNetworkModeToggled, this, ID_CHECKBOX5);
    Bind(wxEVT_CHECKBOX, &DebugPage::onNetworkModeToggled, this, ID_CHECKBOX12);
    Bind(wxEVT_CHECKBOX, &DebugPage::onPowerSupplyToggled, this, ID_CHECKBOX14);
    Bind(wxEVT_CHECKBOX, &DebugPage::onMemoryBoxToggled, this, ID_CHECKBOX3);
    Bind(wxEVT_CHECKBOX, &DebugPage::onMemoryBoxToggled, this, ID_CHECKBOX4);
    Bind(wxEVT_TEXT_ENTER, &DebugPage::onHostConfirmed, this, ID_COMBOBOX2);
    Bind(wxEVT_CHECKBOX, &DebugPage::onContinuousReadToggled, this, ID_CHECKBOX2);
    continuousTimer_.Bind(wxEVT_TIMER, &DebugPage::onContinuousReadTick, this);
}

// Call it after construction, since the wrapper refers to the gauge. It also keeps a reference to
// the window's sink, so a second call replaces the wrapper with one for the new window sink.
void DebugPage::setWindowSink(ProgressSink& window) {
    sink_ = std::make_unique<DebugPageSink>(*gauge_, window);
}

void DebugPage::createDumpAndCommands() {
    dump_ = new wxTextCtrl(this, ID_TEXTCTRL5, "", wxPoint(8, 8), wxSize(1024, 472), wxTE_MULTILINE);
    // A fixed-pitch font keeps the columns of a dump aligned; the teletype family is the fallback
    // where the named face is missing.
    dump_->SetFont(wxFont(wxFontInfo(9).Family(wxFONTFAMILY_TELETYPE).FaceName("Courier New")));
    gauge_ = new wxGauge(this, ID_GAUGE2, 100, wxPoint(8, 488), wxSize(1024, 16), wxGA_HORIZONTAL);

    // Kept as a member because the continuous read sends its events through this button.
    readButton_ = new wxButton(this, ID_BUTTON9, "Leggi", wxPoint(8, firstRow), wxSize(80, 22));
    new wxButton(this, ID_BUTTON10, "Scrivi", wxPoint(96, firstRow), wxSize(80, 22));
    serialLineLabel_ = new wxStaticText(this, ID_STATICTEXT4, "Linea Seriale", wxPoint(188, firstRow + 3));
    serialLineField_ = new wxTextCtrl(this, ID_TEXTCTRL6, "1", wxPoint(270, firstRow), wxSize(40, 22));
    new wxStaticText(this, ID_STATICTEXT5, "Indirizzo", wxPoint(322, firstRow + 3));
    addressField_ = new wxTextCtrl(this, ID_TEXTCTRL7, "0x8800", wxPoint(384, firstRow), wxSize(80, 22));
    new wxStaticText(this, ID_STATICTEXT6, "Numero", wxPoint(476, firstRow + 3));
    countField_ = new wxTextCtrl(this, ID_TEXTCTRL8, "20", wxPoint(530, firstRow), wxSize(60, 22));
    new wxStaticText(this, ID_STATICTEXT7, "Dispositivo", wxPoint(602, firstRow + 3));
    deviceField_ = new wxTextCtrl(this, ID_TEXTCTRL9, "0", wxPoint(676, firstRow), wxSize(40, 22));
    new wxStaticText(this, ID_STATICTEXT8, "Allineamento", wxPoint(728, firstRow + 3));
    alignmentField_ = new wxTextCtrl(this, ID_TEXTCTRL10, "16", wxPoint(814, firstRow), wxSize(40, 22));

    // The position in this list is what inputs() passes on as deviceIndex: Centrale is 0, Sirena
    // 5, Periferica 12. Inserting or reordering a name changes the device that an operation
    // addresses.
    const wxString devices[] = {"Centrale", "Proxi",     "Tastiera",  "Espansione", "Tastiera Orvia",
                                "Sirena",   "Isolatore", "Pylon",     "Pir video",  "Libero 1",
                                "Libero 2", "Power",     "Periferica"};
    deviceList_ =
        new wxChoice(this, ID_COMBOBOX1, wxPoint(866, firstRow), wxSize(166, 22), WXSIZEOF(devices), devices);
    deviceList_->SetSelection(0);

    // Each label ends before its field, in a smaller font where it must.
    for (const auto& [label, field] :
         {std::pair{ID_STATICTEXT4, ID_TEXTCTRL6}, std::pair{ID_STATICTEXT5, ID_TEXTCTRL7},
          std::pair{ID_STATICTEXT6, ID_TEXTCTRL8}, std::pair{ID_STATICTEXT7, ID_TEXTCTRL9},
          std::pair{ID_STATICTEXT8, ID_TEXTCTRL10}})
        fitLabel(static_cast<wxStaticText*>(FindWindow(label)), FindWindow(field), secondRow - 2);
}

void DebugPage::createMemoryOptions() {
    textViewBox_ = new wxCheckBox(this, ID_CHECKBOX1, "Ascii", wxPoint(8, secondRow));
    continuousReadBox_ = new wxCheckBox(this, ID_CHECKBOX2, "Lettura continua", wxPoint(76, secondRow));
    eepromBox_ = new wxCheckBox(this, ID_CHECKBOX3, "Eeprom", wxPoint(210, secondRow));
    externalFlashBox_ = new wxCheckBox(this, ID_CHECKBOX4, "Flash esterna", wxPoint(296, secondRow));
    positionScrambleBox_ = new wxCheckBox(this, ID_CHECKBOX6, "Criptazione dati", wxPoint(416, secondRow));
    frames128Box_ = new wxCheckBox(this, ID_CHECKBOX10, "128 Byte", wxPoint(552, secondRow));
    noProgrammingBox_ = new wxCheckBox(this, ID_CHECKBOX8, "Non entrare in prog.", wxPoint(646, secondRow));
    highSpeedBox_ = new wxCheckBox(this, ID_CHECKBOX11, "115200 bps", wxPoint(806, secondRow));
    new wxButton(this, ID_BUTTON21, "Genera lingua 2", wxPoint(922, secondRow), wxSize(110, 23));
}

void DebugPage::createNetworkControls() {
    directNetworkBox_ = new wxCheckBox(this, ID_CHECKBOX5, "Usa IP", wxPoint(8, thirdRow));

    // Without wxTE_PROCESS_ENTER the box would not send the Enter event that onHostConfirmed waits
    // for.
    hostList_ = new wxComboBox(this, ID_COMBOBOX2, "", wxPoint(76, thirdRow), wxSize(280, 22), 0, nullptr,
                               wxTE_PROCESS_ENTER);
    // The built-in host goes in first and is selected; saved hosts are appended after it and leave
    // the selection alone.
    hostList_->Append(DebugHosts::builtInHost);
    hostList_->SetSelection(0);
    hostList_->SetToolTip("Indirizzo");
    hostList_->SetHelpText("Url");

    userList_ = new wxComboBox(this, ID_COMBOBOX3, "", wxPoint(364, thirdRow), wxSize(110, 22));
    userList_->Append("admin");
    userList_->SetSelection(0);
    userList_->SetToolTip("Nome Utente");
    userList_->SetHelpText("Username");

    passwordField_ = new wxTextCtrl(this, ID_TEXTCTRL11, wxString::FromUTF8(initialDebugPassword()),
                                    wxPoint(482, thirdRow), wxSize(110, 22), wxTE_PASSWORD);
    passwordField_->SetToolTip("Password");
    passwordField_->SetHelpText("Password");

    portList_ = new wxComboBox(this, ID_COMBOBOX4, "", wxPoint(600, thirdRow), wxSize(80, 22));
    portList_->Append("5004");
    portList_->SetSelection(0);
    portList_->SetToolTip("Porta");
    portList_->SetHelpText("Porta");

    radioReceiverBox_ = new wxCheckBox(this, ID_CHECKBOX9, "Ricevitore radio", wxPoint(690, thirdRow));
    olderBoardBox_ = new wxCheckBox(this, ID_CHECKBOX12, "Usa Nvo/K", wxPoint(822, thirdRow));
    powerSupplyBox_ = new wxCheckBox(this, ID_CHECKBOX14, "Alimentatore", wxPoint(922, thirdRow));
}

// Adds the hosts after the entries already there, without looking for duplicates, so a second call
// with the same hosts would list them twice.
void DebugPage::appendSavedHosts(const std::vector<std::string>& hosts) {
    for (const std::string& host : hosts)
        hostList_->Append(wxString::FromUTF8(host));
}

// The serial line field is the counterpart of the network fields: a device is reached by one or
// the other, so its state is the inverse of theirs.
void DebugPage::setNetworkControlsEnabled(bool enabled) {
    hostList_->Enable(enabled);
    userList_->Enable(enabled);
    passwordField_->Enable(enabled);
    portList_->Enable(enabled);
    serialLineLabel_->Enable(!enabled);
    serialLineField_->Enable(!enabled);
}

// Both flags are cleared, whichever of the two boxes was unticked.
void DebugPage::enterSerialMode() {
    setNetworkControlsEnabled(false);
    directNetworkMode_ = false;
    olderBoardMode_ = false;
}

void DebugPage::onNetworkModeToggled(wxCommandEvent& event) {
    if (!event.IsChecked()) {
        enterSerialMode();
        return;
    }
    setNetworkControlsEnabled(true);
    // Sets the flag of the ticked box and leaves the other flag as it is.
    if (event.GetId() == ID_CHECKBOX5)
        directNetworkMode_ = true;
    else
        olderBoardMode_ = true;
}

// Greying out the list and the number does not reset them: inputs() still reports their values
// next to powerSupply, and the code that uses them has to give that flag precedence.
void DebugPage::onPowerSupplyToggled(wxCommandEvent& event) {
    deviceList_->Enable(!event.IsChecked());
    deviceField_->Enable(!event.IsChecked());
}

// Keeps the two memory kinds exclusive for the user: ticking Eeprom greys out the external flash
// box, and unticking it makes that box available again.
void DebugPage::onMemoryBoxToggled(wxCommandEvent& event) {
    wxCheckBox* other = event.GetId() == ID_CHECKBOX3 ? externalFlashBox_ : eepromBox_;
    other->Enable(!event.IsChecked());
}

void DebugPage::onHostConfirmed(wxCommandEvent&) {
    // Read before the list is altered, so that deleting entries cannot affect the text being
    // confirmed.
    const std::string host = utf8(hostList_->GetValue());
    std::vector<std::string> hosts;
    for (unsigned i = 0; i < hostList_->GetCount(); ++i)
        hosts.push_back(utf8(hostList_->GetString(i)));
    const std::vector<std::string> updated = DebugHosts::afterConfirming(hosts, host);
    // Makes room for the confirmed host by dropping entries from the top, so the list ends at
    // updated.size() entries. With 5 listed and 5 in updated, one is removed and one appended;
    // with 6 in updated, none is removed. This relies on updated holding at least one entry.
    while (hostList_->GetCount() >= updated.size())
        hostList_->Delete(0);
    hostList_->Append(wxString::FromUTF8(host));
    DebugHosts::save(updated);
}

// The first read comes after a delay, not at the click. The timer is started as a repeating one,
// but the tick handler stops it at once, so in effect each start gives one tick.
void DebugPage::onContinuousReadToggled(wxCommandEvent& event) {
    if (event.IsChecked())
        continuousTimer_.Start(firstReadDelayMs);
    else
        continuousTimer_.Stop();
}

// Each tick reads once, as "Leggi" does; a failed read clears the box and so
// ends the repetition.
void DebugPage::onContinuousReadTick(wxTimerEvent&) {
    // Stopped for the length of the read: a read that outlasts the interval and lets events
    // through would otherwise be entered a second time.
    continuousTimer_.Stop();
    wxCommandEvent read(wxEVT_BUTTON, ID_BUTTON9);
    read.SetEventObject(readButton_);
    // ProcessEvent returns when the handler has finished, so the read is over before the box is
    // looked at. The event takes the same path as a click on the button, up through the parent
    // windows.
    readButton_->GetEventHandler()->ProcessEvent(read);
    // The box is tested only now, because a failed read or the user may have cleared it in the
    // meantime. The next delay counts from the end of this read.
    if (continuousReadBox_->GetValue())
        continuousTimer_.Start(nextReadDelayMs);
}

// Copies the state of the controls at the moment of the call; later edits do not reach the result.
// Numbers are handed over as typed, so turning "0x8800" into an address and rejecting bad input is
// up to the receiver.
DebugPageInputs DebugPage::inputs() const {
    DebugPageInputs in;
    in.portText = utf8(serialLineField_->GetValue());
    in.addressText = utf8(addressField_->GetValue());
    in.countText = utf8(countField_->GetValue());
    in.pageText = utf8(deviceField_->GetValue());
    in.alignmentText = utf8(alignmentField_->GetValue());
    // GetSelection gives -1 when nothing is selected; that becomes 0, the first device.
    in.memory.deviceIndex = std::max(deviceList_->GetSelection(), 0);
    in.memory.eeprom = eepromBox_->GetValue();
    in.memory.externalFlash = externalFlashBox_->GetValue();
    in.memory.noProgramming = noProgrammingBox_->GetValue();
    in.textView = textViewBox_->GetValue();
    in.frames128 = frames128Box_->GetValue();
    in.positionScramble = positionScrambleBox_->GetValue();
    in.powerSupply = powerSupplyBox_->GetValue();
    // The network modes come from the flags the handlers maintain, not from the boxes themselves.
    in.directNetwork = directNetworkMode_;
    in.olderBoard = olderBoardMode_;
    in.board.host = utf8(hostList_->GetValue());
    in.board.userName = utf8(userList_->GetValue());
    in.board.password = utf8(passwordField_->GetValue());
    in.board.portText = utf8(portList_->GetValue());
    in.board.radioReceiver = radioReceiverBox_->GetValue();
    return in;
}

// The reverse of fromBytes, one byte for each character so that positions are kept: U+2400 gives 0
// and U+00E9 gives 0xE9. A character from 0x100 up, such as a typed euro sign, has no byte value
// and becomes '?'.
std::string DebugPage::dumpText() const {
    const wxString text = dump_->GetValue();
    std::string bytes;
    bytes.reserve(text.length());
    for (const wxUniChar c : text) {
        if (c.GetValue() == nulSymbol)
            bytes += '\0';
        else
            bytes += c.GetValue() < 0x100 ? static_cast<char>(c.GetValue()) : '?';
    }
    return bytes;
}

void DebugPage::replaceDump(const std::string& text) {
    // ChangeValue sets the text without sending a text event, unlike SetValue, so a dump filled by
    // the program does not look like typing.
    dump_->ChangeValue(fromBytes(text));
}

void DebugPage::clearDump() {
    dump_->Clear();
}

// Goes through the same conversion as replaceDump, so a dump built up in pieces reads back as if
// it had been set in one go.
void DebugPage::appendDump(const std::string& text) {
    dump_->AppendText(fromBytes(text));
}

void DebugPage::setCount(std::size_t count) {
    countField_->ChangeValue(wxString::Format("%zu", count));
}

// Both steps are needed. Clearing the box keeps a tick that is still in its read from rearming the
// timer, and SetValue sends no check box event, so the timer must be stopped here as well.
void DebugPage::stopContinuousRead() {
    continuousReadBox_->SetValue(false);
    continuousTimer_.Stop();
}
