#pragma once

#include "net/older_board_address.h"

#include <wx/dialog.h>

#include <array>

class wxTextCtrl;

// The older network board's address dialog, shown by that board's firmware
// update before it connects. OK leaves the address in the LAN link and sets
// its address-confirmed flag.
class scelta_ip : public wxDialog {
  public:
    static const long ID_TEXTCTRL1;
    static const long ID_TEXTCTRL2;
    static const long ID_TEXTCTRL3;
    static const long ID_TEXTCTRL4;
    static const long ID_TEXTCTRL5;
    static const long ID_TEXTCTRL6;
    static const long ID_BUTTON1;
    static const long ID_BUTTON2;

    explicit scelta_ip(wxWindow* parent);

    // What every opening does: the address and port from the settings.
    void prepareOpening();
    int ShowModal() override;

    wxTextCtrl* addressField(int index) const { return addressFields_.at(index); }
    wxTextCtrl* portField() const { return portField_; }
    wxTextCtrl* passwordField() const { return passwordField_; }

  private:
    OlderBoardAddressFields fieldsFromControls() const;
    void onOk(wxCommandEvent& event);
    void onCancel(wxCommandEvent& event);

    std::array<wxTextCtrl*, 4> addressFields_{};
    wxTextCtrl* portField_ = nullptr;
    wxTextCtrl* passwordField_ = nullptr;
};
