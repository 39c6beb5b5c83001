#pragma once

#include <wx/modalhook.h>

#include <string>
#include <vector>

// Answers every modal dialog a procedure opens, without showing it, as a
// user who lets each procedure run against devices that are not there:
// message boxes No or OK; the older board's address dialog confirmed with
// the address of a board that never answers; the FTP upgrade dialogs verify
// the connection to that silent board and are closed; any other dialog is
// cancelled, so that nothing waits for a user.
class BenchDialogs : public wxModalDialogHook {
  public:
    explicit BenchDialogs(int silentBoardPort) : silentBoardPort_(silentBoardPort) { Register(); }
    ~BenchDialogs() override { Unregister(); }

    const std::vector<std::string>& boxTexts() const { return boxTexts_; }

  protected:
    int Enter(wxDialog* dialog) override;
    void Exit(wxDialog*) override {}

  private:
    int silentBoardPort_;
    std::vector<std::string> boxTexts_;
};

// A TCP port on 127.0.0.1 that takes connections and never answers.
class SilentBoard {
  public:
    SilentBoard();
    ~SilentBoard();
    SilentBoard(const SilentBoard&) = delete;
    SilentBoard& operator=(const SilentBoard&) = delete;

    int port() const { return port_; }

  private:
    int socket_ = -1;
    int port_ = 0;
};
