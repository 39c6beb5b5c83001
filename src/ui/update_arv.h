#pragma once

#include "ui/ftp_upgrade_dialog.h"

// The touch-screen keypad's (Arvelo) FTP upgrade.
class update_arv : public FtpUpgradeDialog {
  public:
    explicit update_arv(wxWindow* parent);
};
