#pragma once

#include "net/lan_parameters.h"

#include <wx/dialog.h>

#include <functional>

class nvr_ip_list;
class wxButton;
class wxRadioBox;
class wxStaticText;
class wxTextCtrl;

// The LAN settings dialog: host, port, user name, password and interface
// kind of the network board through which panel procedures run. It can
// search the network for boards and test the connection.
class impostazioni_lan : public wxDialog {
  public:
    static const long ID_STATICTEXT1;
    static const long ID_TEXTCTRL1;
    static const long ID_BUTTON4;
    static const long ID_STATICTEXT2;
    static const long ID_TEXTCTRL2;
    static const long ID_STATICTEXT3;
    static const long ID_TEXTCTRL3;
    static const long ID_STATICTEXT4;
    static const long ID_TEXTCTRL4;
    static const long ID_RADIOBOX1;
    static const long ID_BUTTON1;
    static const long ID_BUTTON2;
    static const long ID_BUTTON3;

    // procedureRunning tells whether a procedure holds the panel link: "Test"
    // must not take it away then.
    impostazioni_lan(wxWindow* parent, std::function<bool()> procedureRunning);

    // What every opening does before the dialog shows: fields from the
    // settings, labels in the current language, the interface choice.
    void prepareOpening();
    int ShowModal() override;

    wxTextCtrl* hostField() const { return hostField_; }
    wxTextCtrl* portField() const { return portField_; }
    wxTextCtrl* userNameField() const { return userNameField_; }
    wxStaticText* userNameLabel() const { return userNameLabel_; }
    wxTextCtrl* passwordField() const { return passwordField_; }
    wxRadioBox* interfaceChoice() const { return interfaceChoice_; }
    wxButton* searchButton() const { return searchButton_; }
    wxButton* testButton() const { return testButton_; }
    nvr_ip_list& boardList() const { return *boardList_; }

  private:
    void enableLogin(bool newerBoard);
    LanParameterFields fieldsFromControls() const;
    // Refuses entries the link cannot hold; true when all fit and are copied into it.
    bool copyFieldsIntoLink();
    void showBox(const wxString& text, int captionMessage);

    void onSearch(wxCommandEvent& event);
    void onInterfaceChosen(wxCommandEvent& event);
    void onOk(wxCommandEvent& event);
    void onTest(wxCommandEvent& event);
    void onCancel(wxCommandEvent& event);

    std::function<bool()> procedureRunning_;
    wxStaticText* hostLabel_ = nullptr;
    wxTextCtrl* hostField_ = nullptr;
    wxButton* searchButton_ = nullptr;
    wxStaticText* portLabel_ = nullptr;
    wxTextCtrl* portField_ = nullptr;
    wxStaticText* userNameLabel_ = nullptr;
    wxTextCtrl* userNameField_ = nullptr;
    wxTextCtrl* passwordField_ = nullptr;
    wxRadioBox* interfaceChoice_ = nullptr;
    wxButton* testButton_ = nullptr;
    wxButton* cancelButton_ = nullptr;
    nvr_ip_list* boardList_ = nullptr;
};
