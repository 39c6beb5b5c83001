#pragma once

#include "matrix_report.h"
#include "serial_rig.h"

#include <functional>
#include <string>
#include <vector>

// The shape every serial family of the matrix shares: a clean run that
// shows where the procedure's transfers lie, then per cell a run with the
// fault in place and a second, clean run on the same program state.
namespace serial_faults {

using fault_matrix::Moment;

// One cell: what the simulator does wrong and what the user must see.
struct CellCase {
    Fault fault;
    Moment moment;
    std::vector<std::string> boxes; // in order
    std::string logLine = {};       // a line the log must hold, when the Part puts the outcome there
};

// The boxes a run showed against the ones a cell expects; an expected text
// ending in '*' stands for any text that begins with the rest.
void expectBoxes(const std::vector<std::string>& shown, const std::vector<std::string>& expected);
// The log tells of a completed update exactly when the boxes end with the success box.
void expectSuccessSaidOnlyWhenShown(const RunResult& result, const std::vector<std::string>& expected);

// A procedure with its installation. `faultsFor` plays a cell's fault on
// the clean run's frames (frame faults, or scenario changes in `scenario`).
struct Family {
    std::string procedure;
    std::string scenario;
    SerialRig::Procedure run;
    std::vector<Answer> answers = {}; // the questions of a clean run, answered
    std::vector<std::string> cleanBoxes = {};
    // Frame numbers (from 1) of the procedure's transfers in a clean run.
    std::function<std::vector<int>(const std::vector<sim::wire::Request>&)> transfers;
    // The scenario of a cell that the simulator plays from its scenario
    // instead of frame faults (refusals, raw loader packets); empty for the others.
    std::function<std::string(Fault, Moment)> scenarioFor = {};
    // For a line hang-up played from the scenario: when the cable is pulled.
    std::function<bool(sim::Installation&)> pullWhen = {};
};

// The frame of the transfers at a moment: the first, the middle, the last.
int frameAt(const std::vector<int>& transfers, Moment moment);

// Runs every cell of `cases` for `family`, each recorded in the matrix.
void runCells(SerialRig& rig, const Family& family, const std::vector<CellCase>& cases);

} // namespace serial_faults
