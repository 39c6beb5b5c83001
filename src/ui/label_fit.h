#pragma once

class wxStaticText;
class wxWindow;

// Sizes `label`, left where it stands, to end before `next` (the control to
// its right) and above `rowBelow` (the y where the next row starts): its
// text on one line in the page's font when that fits, otherwise on two
// lines, then in smaller fonts (down to 6 points), whichever fits first.
void fitLabel(wxStaticText* label, const wxWindow* next, int rowBelow);
