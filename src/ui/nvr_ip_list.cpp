/*
 * Shows the boards found by a network discovery and keeps the IP address of the row the user
 * picks. fill runs the search and rebuilds the table from the columns array, which holds the
 * header, width and text source of each column. The OK button and activating a row both end in
 * choose, which stores the address and closes the dialog.
 */
#include "ui/nvr_ip_list.h"

#include "app/settings.h"
#include "text/message_ids.h"
#include "ui/catalogue_text.h"

#include <wx/button.h>
#include <wx/listctrl.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

const long nvr_ip_list::ID_STATICTEXT1 = wxNewId();
const long nvr_ip_list::ID_LISTCTRL1 = wxNewId();
const long nvr_ip_list::ID_BUTTON1 = wxNewId();

namespace {

struct Column {
    const char* header;
    int width;
    wxString (*content)(const DiscoveredBoard&);
};

// Device text may be any bytes: show UTF-8 when it is, each byte as a character otherwise.
wxString deviceText(const std::string& text) {
    // FromUTF8 gives an empty string for invalid input, so empty output from non-empty bytes means
    // the text is not UTF-8. A lone byte 0xE9, for example, is then shown as the character with
    // code 0xE9.
    const wxString utf8 = wxString::FromUTF8(text);
    return utf8.empty() && !text.empty() ? wxString::From8BitData(text.data(), text.size()) : utf8;
}

const Column columns[] = {
    {"Netvora Version", 100, [](const DiscoveredBoard& b) { return deviceText(b.boardVersion); }},
    {"Ip", 100, [](const DiscoveredBoard& b) { return deviceText(b.ipAddress); }},
    {"Description", 200, [](const DiscoveredBoard& b) { return deviceText(b.description); }},
    {"Model", 70, [](const DiscoveredBoard& b) { return deviceText(b.model); }},
    {"Panel Version", 80, [](const DiscoveredBoard& b) { return deviceText(b.panelVersion); }},
};
// Index of the "Ip" entry in columns; it must follow when columns are reordered, because choose
// reads the address from there.
constexpr int ipColumn = 1;

} // namespace

nvr_ip_list::nvr_ip_list(wxWindow* parent) : wxDialog(parent, wxID_ANY, wxEmptyString) {
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(new wxStaticText(this, ID_STATICTEXT1, "\nChoose an IP Address on the list:"), 0, wxALL, 5);
    list_ = new wxListCtrl(this, ID_LISTCTRL1, wxDefaultPosition, wxSize(560, 200), wxLC_REPORT);
    sizer->Add(list_, 1, wxALL | wxEXPAND, 5);
    sizer->Add(new wxButton(this, ID_BUTTON1, "OK"), 0, wxALL | wxALIGN_CENTER_HORIZONTAL, 5);
    SetSizerAndFit(sizer);

    Bind(wxEVT_BUTTON, &nvr_ip_list::onOk, this, ID_BUTTON1);
    Bind(wxEVT_LIST_ITEM_ACTIVATED, &nvr_ip_list::onRowActivated, this, ID_LISTCTRL1);
}

void nvr_ip_list::fill() {
    // Removes the columns as well as the rows, which is why they are inserted again below.
    list_->ClearAll();
    // Only the address is replaced; the other options stay as set through discoveryOptions.
    options_.broadcastAddress =
        Settings(Settings::lanApp)
            .readText(DiscoveryOptions::broadcastAddressKey, DiscoveryOptions::defaultBroadcastAddress);
    const DiscoveryResult result = discoverBoards(options_);
    // Forgets the earlier pick, so that closing without a choice does not hand back a board from
    // the previous search.
    selectedIp_.clear();
    for (int i = 0; i < int(std::size(columns)); ++i)
        list_->InsertColumn(i, columns[i].header, wxLIST_FORMAT_LEFT, columns[i].width);
    for (const DiscoveredBoard& board : result.boards) {
        // Inserting at the current count appends, keeping the order of discovery. The text given
        // here is only a start, as the loop overwrites column 0 too.
        const long row = list_->InsertItem(list_->GetItemCount(), deviceText(board.ipAddress));
        for (int i = 0; i < int(std::size(columns)); ++i)
            list_->SetItem(row, i, columns[i].content(board));
    }
    // Reported after the rows are in, so boards found before an error are still listed.
    if (!result.error.empty())
        wxMessageDialog(this, wxString::FromUTF8(result.error), catalogueText(Msg::errorCaption), wxOK)
            .ShowModal();
}

void nvr_ip_list::choose() {
    // Searching from -1 starts at the top, so with several rows selected the uppermost counts;
    // with none the result is -1.
    const long row = list_->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
    selectedIp_ = row < 0 ? wxString() : list_->GetItemText(row, ipColumn);
    // The code is 1 even without a selected row, so a caller has to check selectedIp for an empty
    // string.
    SetReturnCode(1);
    EndDialog(1);
}

void nvr_ip_list::onOk(wxCommandEvent&) {
    choose();
}

void nvr_ip_list::onRowActivated(wxListEvent&) {
    choose();
}
