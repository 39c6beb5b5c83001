#pragma once

#include "ui/ftp_upgrade_dialog.h"

// The newer network board's (Netvora/R) FTP upgrade, with "Search IP".
class update_nvr : public FtpUpgradeDialog {
  public:
    explicit update_nvr(wxWindow* parent);
};
