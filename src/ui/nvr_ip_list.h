#pragma once

#include "net/board_discovery.h"

#include <wx/dialog.h>

class wxListCtrl;
class wxListEvent;

// The list of network boards that answered the discovery broadcast; the
// user picks one and the dialog hands back its IP address.
class nvr_ip_list : public wxDialog {
  public:
    static const long ID_STATICTEXT1;
    static const long ID_LISTCTRL1;
    static const long ID_BUTTON1;

    explicit nvr_ip_list(wxWindow* parent);

    // Runs a discovery (the previous result is dropped) and rebuilds the list.
    void fill();
    // The chosen row's IP address after the dialog closed; empty when none was chosen.
    const wxString& selectedIp() const { return selectedIp_; }

    wxListCtrl* list() const { return list_; }
    // The search the next fill runs; its broadcast address comes from the settings.
    DiscoveryOptions& discoveryOptions() { return options_; }

  private:
    void choose();
    void onOk(wxCommandEvent& event);
    void onRowActivated(wxListEvent& event);

    wxListCtrl* list_ = nullptr;
    wxString selectedIp_;
    DiscoveryOptions options_;
};
