#pragma once

#include "net/ftp_job_thread.h"

#include <string>

// What an FTP upgrade shows while it runs: the upgrade dialog implements it,
// tests script it. Called on the window's thread only.
class FtpUpgradeView {
  public:
    virtual ~FtpUpgradeView() = default;

    virtual void setStatus(const std::string& text) = 0;
    virtual void setJobGauge(int value) = 0;
    virtual void setOverallGauge(int value) = 0;
    // A message box with an "OK" button.
    virtual void showInfo(const std::string& text, const std::string& caption) = 0;
    // Processes the window's pending events, the jobs' posted ends among them.
    virtual void pumpEvents() = 0;
    // How the jobs reach the window's thread.
    virtual WindowPoster poster() = 0;
};
