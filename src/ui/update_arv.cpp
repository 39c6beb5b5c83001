/*
 * Hands arveloProfile to the shared FtpUpgradeDialog and adds no behaviour.
 */
#include "ui/update_arv.h"

update_arv::update_arv(wxWindow* parent) : FtpUpgradeDialog(parent, arveloProfile) {}
