// Every label fits its control in each language, and no two visible
// controls of a page overlap, whatever font the desktop falls back to.
#include "window_fixture.h"

#include <wx/checkbox.h>
#include <wx/notebook.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

#include <vector>

using namespace MainWindowId;

namespace {

struct FitCase {
    int language;
    WindowMode mode;
};

class LabelFitTest : public WindowTest, public ::testing::WithParamInterface<FitCase> {};

std::string describe(const wxWindow* control) {
    return "control " + std::to_string(control->GetId()) + " \"" + control->GetLabel().utf8_string() + "\"";
}

// The controls that carry a text of their own: labels and check boxes.
bool hasOwnLabel(const wxWindow* control) {
    return dynamic_cast<const wxStaticText*>(control) || dynamic_cast<const wxCheckBox*>(control);
}

TEST_P(LabelFitTest, LabelsFitAndControlsDoNotOverlap) {
    const FitCase& c = GetParam();
    startWindow("[parametri]\nlingua=" + std::to_string(c.language) + "\n", c.mode);
    auto* notebook = control<wxNotebook>(ID_NOTEBOOK1);
    for (std::size_t page = 0; page < notebook->GetPageCount(); ++page) {
        SCOPED_TRACE("page " + notebook->GetPageText(page).utf8_string());
        // Measured as the user sees it: the page in front.
        notebook->SetSelection(page);
        settle();
        std::vector<wxWindow*> visible;
        for (wxWindow* child : notebook->GetPage(page)->GetChildren())
            if (child->IsShown() && !dynamic_cast<wxStaticBox*>(child))
                visible.push_back(child);

        // The texts that change with the language are on the update page.
        for (const wxWindow* child : visible) {
            if (page != 0 || !hasOwnLabel(child))
                continue;
            const wxSize best = child->GetBestSize();
            const wxSize size = child->GetSize();
            EXPECT_TRUE(best.x <= size.x && best.y <= size.y)
                << describe(child) << " needs " << best.x << "x" << best.y << ", has " << size.x << "x"
                << size.y;
        }
        for (std::size_t i = 0; i < visible.size(); ++i)
            for (std::size_t j = i + 1; j < visible.size(); ++j)
                EXPECT_FALSE(visible[i]->GetRect().Intersects(visible[j]->GetRect()))
                    << describe(visible[i]) << " overlaps " << describe(visible[j]);
    }
}

std::string caseName(const ::testing::TestParamInfo<FitCase>& info) {
    static const char* const languages[] = {"Italian", "English", "Hungarian"};
    return std::string(languages[info.param.language]) +
           (info.param.mode == WindowMode::Service ? "Service" : "Edition");
}

INSTANTIATE_TEST_SUITE_P(Languages, LabelFitTest,
                         ::testing::Values(FitCase{0, WindowMode::Edition}, FitCase{1, WindowMode::Edition},
                                           FitCase{2, WindowMode::Edition}, FitCase{0, WindowMode::Service},
                                           FitCase{1, WindowMode::Service}, FitCase{2, WindowMode::Service}),
                         caseName);

} // namespace
