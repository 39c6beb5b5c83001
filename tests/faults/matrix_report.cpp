/*
 * Collects one row per finished Cell and prints them as a Markdown table after the last test. A
 * Cell notes the failure count, the uncaught exceptions and the time when it is built; its
 * destructor compares them with the current values and stores the row. The listener that prints
 * the rows has to be registered before the tests run, which main does.
 */
#include "matrix_report.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <mutex>
#include <sstream>
#include <vector>

namespace fault_matrix {
namespace {

struct Row {
    std::string procedure;
    std::string fault;
    std::string moment;
    std::string outcome;
    bool passed;
    double seconds;
};

// Held around every use of rows(), which does not lock by itself.
std::mutex rowsLock;
std::vector<Row>& rows() {
    static std::vector<Row> all;
    return all;
}

// Counts the failed assertions of the running test so far; outside a test there is no result to
// read and it returns 0.
int failedParts() {
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    if (test == nullptr)
        return 0;
    const auto* result = test->result();
    int failed = 0;
    for (int i = 0; i < result->total_part_count(); ++i)
        if (result->GetTestPartResult(i).failed())
            ++failed;
    return failed;
}

double nowSeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// A cell of the table must stay on one line.
std::string oneLine(std::string text) {
    // A newline would end the table row and a '|' would open another column: "a|b\n" ends up as "a
    // b".
    for (char& c : text)
        if (c == '\n' || c == '|')
            c = ' ';
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    return text;
}

std::string table() {
    std::lock_guard<std::mutex> lock(rowsLock);
    std::ostringstream out;
    int passed = 0;
    out << "| procedure | fault | moment | outcome | time (s) | result |\n";
    out << "|---|---|---|---|---:|---|\n";
    for (const Row& r : rows()) {
        char seconds[32];
        std::snprintf(seconds, sizeof seconds, "%.2f", r.seconds);
        out << "| " << r.procedure << " | " << r.fault << " | " << r.moment << " | " << oneLine(r.outcome)
            << " | " << seconds << " | " << (r.passed ? "pass" : "FAIL") << " |\n";
        passed += r.passed ? 1 : 0;
    }
    out << "\nCells passing: " << passed << " / " << rows().size() << "\n";
    return out.str();
}

class TablePrinter : public ::testing::EmptyTestEventListener {
    void OnTestProgramEnd(const ::testing::UnitTest&) override {
        const std::string text = table();
        std::fputs(text.c_str(), stdout);
        if (const char* path = std::getenv("VESTA_FAULT_MATRIX_TABLE"))
            std::ofstream(path) << text;
    }
};

} // namespace

std::string momentName(Moment m) {
    switch (m) {
    case Moment::Beginning:
        return "beginning";
    case Moment::Middle:
        return "middle";
    case Moment::End:
        return "end";
    }
    return "?";
}

Cell::Cell(std::string procedure, std::string fault, Moment moment)
    : procedure_(std::move(procedure)), fault_(std::move(fault)), moment_(moment),
      failuresAtStart_(failedParts()), exceptionsAtStart_(std::uncaught_exceptions()),
      startSeconds_(nowSeconds()) {}

Cell::~Cell() {
    // The counts are compared with those at the start, not with zero, so earlier failures do not
    // spoil this cell: 2 then and 2 now passes, 3 now fails.
    const bool passed = failedParts() == failuresAtStart_ && std::uncaught_exceptions() == exceptionsAtStart_;
    std::lock_guard<std::mutex> lock(rowsLock);
    rows().push_back(
        {procedure_, fault_, momentName(moment_), outcome_, passed, nowSeconds() - startSeconds_});
}

} // namespace fault_matrix

// Append hands the listener over to GoogleTest, which deletes it. The exit code comes from the
// tests alone.
int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new fault_matrix::TablePrinter);
    return RUN_ALL_TESTS();
}
