/*
 * Keeps the gauge usable for callers: the range is at least 1 and a value stays between 0 and that
 * range.
 */
#include "ui/debug_page_sink.h"

#include <wx/gauge.h>

#include <algorithm>

void DebugPageSink::showGauge(int range) {
    gauge_.SetValue(0);
    setRange(range);
}

void DebugPageSink::setGauge(int value) {
    gauge_.SetValue(std::clamp(value, 0, gauge_.GetRange()));
}

void DebugPageSink::setRange(int range) {
    const int value = gauge_.GetValue();
    gauge_.SetRange(std::max(range, 1));
    gauge_.SetValue(std::min(value, gauge_.GetRange()));
}
