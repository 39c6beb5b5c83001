/*
 * Finds the largest font and line layout in which a label fits the space before its neighbour and
 * above the next row, then applies both to the control. For each font size, layouts proposes the
 * candidate texts and extentOf measures them. fitLabel takes the first that fits and shrinks the
 * font by a point only after every candidate failed.
 */
#include "ui/label_fit.h"

#include <wx/stattext.h>

#include <algorithm>
#include <vector>

namespace {

constexpr int gapBeforeNext = 4;
constexpr int smallestPointSize = 6;
// The toolkit's own measure of a label may exceed the font's by a pixel or two.
constexpr int measureMargin = 2;

// The text itself, and the split into two lines at the space that makes the longer line shortest.
std::vector<wxString> layouts(const wxString& text, const wxStaticText& label, const wxFont& font) {
    // The unbroken text goes first, so that two lines are used only when one is too wide.
    std::vector<wxString> candidates{text};
    int bestWidth = 0;
    wxString best;
    for (std::size_t at = text.find(' '); at != wxString::npos; at = text.find(' ', at + 1)) {
        int first = 0;
        int second = 0;
        label.GetTextExtent(text.substr(0, at), &first, nullptr, nullptr, nullptr, &font);
        label.GetTextExtent(text.substr(at + 1), &second, nullptr, nullptr, nullptr, &font);
        // The strict comparison keeps the earliest of equally good splits.
        if (best.empty() || std::max(first, second) < bestWidth) {
            bestWidth = std::max(first, second);
            best = text.substr(0, at) + "\n" + text.substr(at + 1);
        }
    }
    if (!best.empty())
        candidates.push_back(best);
    return candidates;
}

wxSize extentOf(const wxString& layout, const wxStaticText& label, const wxFont& font) {
    wxSize size;
    // The '\0' switches off wxSplit's escape character, so a backslash in a label stays as it is.
    for (const wxString& line : wxSplit(layout, '\n', '\0')) {
        int width = 0;
        int height = 0;
        label.GetTextExtent(line, &width, &height, nullptr, nullptr, &font);
        size.x = std::max(size.x, width);
        size.y += height;
    }
    return size + wxSize(measureMargin, measureMargin);
}

} // namespace

void fitLabel(wxStaticText* label, const wxWindow* next, int rowBelow) {
    const wxPoint at = label->GetPosition();
    const wxSize room(next->GetPosition().x - at.x - gapBeforeNext, rowBelow - at.y);
    wxString text = label->GetLabel();
    // An earlier fit may have left a line break; undoing it lets every call start from one line.
    text.Replace("\n", " ");

    // Starts from the parent's font, since the label's own may already be shrunk by an earlier
    // call.
    wxFont font = label->GetParent()->GetFont();
    wxString chosen = text;
    wxSize size = extentOf(text, *label, font);
    for (bool fits = false; !fits;) {
        for (const wxString& layout : layouts(text, *label, font)) {
            chosen = layout;
            size = extentOf(layout, *label, font);
            fits = size.x <= room.x && size.y <= room.y;
            if (fits)
                break;
        }
        // At the smallest size the last layout tried is kept even if it overflows.
        if (fits || font.GetPointSize() <= smallestPointSize)
            break;
        font.SetPointSize(font.GetPointSize() - 1);
    }
    // The size comes last, because setting the font or the text can resize the label.
    label->SetFont(font);
    label->SetLabel(chosen);
    label->SetSize(size);
}
