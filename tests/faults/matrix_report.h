#pragma once

#include <string>

// The fault matrix's record: one cell per procedure, fault and moment of the
// transfer. The program prints every cell as a table at the end of its run
// (and writes it to $VESTA_FAULT_MATRIX_TABLE when set), so the table shows
// what each procedure does when the line misbehaves.
namespace fault_matrix {

enum class Moment { Beginning, Middle, End };
std::string momentName(Moment m);

// Records the cell it is created for when it goes out of scope: passed when
// no assertion failed inside its lifetime. `outcome` is what the user saw
// (the box or the log's last line), set by the test before the scope ends.
class Cell {
  public:
    Cell(std::string procedure, std::string fault, Moment moment);
    ~Cell();
    Cell(const Cell&) = delete;
    Cell& operator=(const Cell&) = delete;

    void setOutcome(std::string outcome) { outcome_ = std::move(outcome); }

  private:
    std::string procedure_;
    std::string fault_;
    Moment moment_;
    std::string outcome_;
    int failuresAtStart_;
    int exceptionsAtStart_; // a cell left by an exception did not pass
    double startSeconds_;
};

} // namespace fault_matrix
