/*
 * Writes one ordinary line and two toolkit-style complaints to standard error and checks that only
 * the complaints are returned, in order, and only once.
 */
#include "stderr_watch.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace {

TEST(StderrWatch, TakesTheToolkitsComplaintsAndLetsOtherLinesPass) {
    StderrWatch& watch = StderrWatch::instance();
    // The watch is shared by the whole process, so complaints left by earlier tests are discarded
    // first.
    watch.takeComplaints();
    std::fputs("an ordinary line\n", stderr);
    std::fputs("(vesta_gui_tests:1): Gtk-CRITICAL **: 10:00:00.000: gtk_notebook_get_tab_label: assertion "
               "'list != NULL' failed\n",
               stderr);
    std::fputs(
        "(vesta_gui_tests:1): GLib-GObject-WARNING **: 10:00:00.000: invalid (NULL) pointer instance\n",
        stderr);
    const std::vector<std::string> complaints = watch.takeComplaints();
    ASSERT_EQ(complaints.size(), 2u);
    EXPECT_NE(complaints[0].find("gtk_notebook_get_tab_label"), std::string::npos);
    EXPECT_NE(complaints[1].find("GLib-GObject-WARNING"), std::string::npos);
    EXPECT_TRUE(watch.takeComplaints().empty());
}

} // namespace
