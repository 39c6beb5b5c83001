#pragma once

#include <string>
#include <vector>

// Watches the process's standard error for the toolkit's complaints (the
// "Gtk-CRITICAL **", "GLib-GObject-WARNING **" lines of GTK, GDK and GLib)
// while passing everything on to the real standard error.
class StderrWatch {
  public:
    // The one watch of the process, started on first use.
    static StderrWatch& instance();
    ~StderrWatch();
    StderrWatch(const StderrWatch&) = delete;
    StderrWatch& operator=(const StderrWatch&) = delete;

    // The complaints written since the last call; waits until everything
    // written before the call has been read.
    std::vector<std::string> takeComplaints();

  private:
    StderrWatch();
};
