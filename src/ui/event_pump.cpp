#include "ui/event_pump.h"

#include <wx/app.h>
#include <wx/evtloop.h>

bool processOnePendingEvent() {
    wxEventLoopBase* loop = wxEventLoopBase::GetActive();
    if (loop && loop->IsRunning()) {
        if (!loop->Pending())
            return false;
        loop->Dispatch();
        return true;
    }
    if (wxTheApp)
        wxTheApp->Yield(true);
    return false;
}
