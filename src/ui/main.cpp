#include "ui/vesta_update_app.h"

wxIMPLEMENT_APP(vesta_updateApp);
