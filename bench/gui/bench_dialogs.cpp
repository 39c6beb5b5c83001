/*
 * Stands in for both the user and the network board. A dialog about to open is recognised by its
 * type, filled in through its own fields and buttons where needed, and given a result that
 * replaces showing it. The address typed in leads to a loopback listener whose connections are
 * never accepted, so whoever connects gets no reply.
 */
#include "bench_dialogs.h"

#include "ui/ftp_upgrade_dialog.h"
#include "ui/scelta_ip.h"

#include <wx/msgdlg.h>
#include <wx/textctrl.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// The event is handled before this returns, and as a command event it can climb from the button to
// the dialog's handlers.
void press(wxWindow* dialog, long id) {
    wxWindow* button = dialog->FindWindow(id);
    if (!button)
        return;
    wxCommandEvent event(wxEVT_BUTTON, id);
    event.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(event);
}

} // namespace

int BenchDialogs::Enter(wxDialog* dialog) {
    if (const auto* box = dynamic_cast<wxMessageDialog*>(dialog)) {
        boxTexts_.push_back(box->GetMessage().utf8_string());
        return (box->GetMessageDialogStyle() & wxYES_NO) ? wxID_NO : wxID_OK;
    }
    const wxString port = wxString::Format("%d", silentBoardPort_);
    if (auto* address = dynamic_cast<scelta_ip*>(dialog)) {
        const char* const bytes[] = {"127", "0", "0", "1"};
        for (int i = 0; i < 4; ++i)
            address->addressField(i)->ChangeValue(bytes[i]);
        address->portField()->ChangeValue(port);
        address->passwordField()->ChangeValue("silent");
        press(address, scelta_ip::ID_BUTTON2);
        return wxID_OK;
    }
    if (auto* upgrade = dynamic_cast<FtpUpgradeDialog*>(dialog)) {
        upgrade->addressField()->ChangeValue("127.0.0.1");
        press(upgrade, FtpUpgradeDialog::ID_BUTTON4); // "Advanced": the port field
        upgrade->portField()->ChangeValue(port);
        upgrade->passwordField()->ChangeValue("silent");
        press(upgrade, FtpUpgradeDialog::ID_BUTTON6); // "Verify connection"
        return wxID_CANCEL;
    }
    return wxID_CANCEL;
}

// Binding to port 0 lets the system pick a free port, which getsockname reads back; on any failure
// port_ stays 0. Connections complete in the listen queue without an accept.
SilentBoard::SilentBoard() {
    socket_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (socket_ < 0 || ::bind(socket_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        ::listen(socket_, 16) != 0 ||
        ::getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return;
    port_ = ntohs(address.sin_port);
}

SilentBoard::~SilentBoard() {
    if (socket_ >= 0)
        ::close(socket_);
}
