/*
 * Hands netvoraRProfile to the shared FtpUpgradeDialog and adds no behaviour.
 */
#include "ui/update_nvr.h"

update_nvr::update_nvr(wxWindow* parent) : FtpUpgradeDialog(parent, netvoraRProfile) {}
