#include "ui/event_pump.h"

#include <wx/app.h>
#include <wx/evtloop.h>

bool processOnePendingEvent() {
    wxEventLoopBase* loop = wxEventLoopBase::GetActive();
    if (!loop || !loop->IsRunning()) {
        if (wxTheApp)
            wxTheApp->Yield(true);
        return false;
    }
    if (loop->Pending()) {
        loop->Dispatch();
        return true;
    }
    // The toolkit's queue does not count the program's own queued events
    // (CallAfter, posts from worker threads): they wait apart.
    if (wxTheApp && wxTheApp->HasPendingEvents()) {
        wxTheApp->ProcessPendingEvents();
        return true;
    }
    return false;
}
