#pragma once

#include "app/clock.h"
#include "fake_panel.h"
#include "images/brand_table.h"
#include "images/device_secrets.h"
#include "link/panel_link.h"
#include "support/scripted_sink.h"

#include <gtest/gtest.h>

// A fresh link on COM 1, wired to a fake panel of brand 1, with a manual
// clock for the link's fixed pauses (real I/O time-outs stay real).
class PanelLinkTest : public ::testing::Test {
  protected:
    static constexpr int port = 1;
    using Fault = FakePanel::Fault;

    void SetUp() override {
        installClock(&clock);
        installPanelLink(&link);
        selectBrand(1);
        link.setPortMap(ComPortMap({{port, panel.devicePath().string()}}, false));
        link.setProgressSink(&sink);
    }
    void TearDown() override {
        installPanelLink(nullptr);
        installClock(nullptr);
    }

    std::vector<std::uint16_t> requestedLengths() const {
        std::vector<std::uint16_t> lengths;
        for (const FakePanel::Request& request : panel.requests())
            lengths.push_back(request.length);
        return lengths;
    }

    ManualClock clock;
    ScriptedSink sink;
    FakePanel panel{device_secrets::linkKeys[1]};
    PanelLink link;
};
