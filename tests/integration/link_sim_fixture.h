#pragma once

#include "app/clock.h"
#include "app/procedure_context.h"
#include "images/brand_table.h"
#include "link/panel_link.h"
#include "sim/installation.h"
#include "support/scripted_sink.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

// A fresh process-wide link whose COM ports lead to simulated installations
// (and nowhere else), a scripted window and a manual clock for the link's
// fixed pauses; real I/O time-outs stay real.
class LinkAgainstSimulator : public ::testing::Test {
  protected:
    void SetUp() override {
        installClock(&clock);
        installPanelLink(&link);
        link.setProgressSink(&sink);
        selectBrand(1);
        mapPorts();
    }
    void TearDown() override {
        link.close();
        installPanelLink(nullptr);
        installClock(nullptr);
    }

    static sim::Scenario panelScenario(const std::string& modelCode = "00704",
                                       const std::string& release = "5.1", int brand = 1) {
        sim::Scenario scenario;
        scenario.modelCode = modelCode;
        scenario.release = release;
        scenario.brand = brand;
        return scenario;
    }

    // Starts an installation and makes COM `port` lead to it.
    sim::Installation& startPanel(sim::Scenario scenario, int port = 1) {
        auto installation = std::make_unique<sim::Installation>(std::move(scenario));
        installation->start();
        ports_[port] = installation->ptyPath();
        mapPorts();
        installations_.push_back(std::move(installation));
        return *installations_.back();
    }

    // Makes COM `port` name a device that does not exist.
    void mapMissingDevice(int port) {
        ports_[port] = "/dev/no-such-serial-device";
        mapPorts();
    }

    static std::vector<std::uint16_t> frameLengths(const sim::Installation& installation) {
        std::vector<std::uint16_t> lengths;
        for (const sim::wire::Request& frame : installation.frames())
            lengths.push_back(frame.length);
        return lengths;
    }

    ManualClock clock;
    ScriptedSink sink;
    ProcedureContext context;
    PanelLink link;

  private:
    void mapPorts() { link.setPortMap(ComPortMap(ports_, false)); }

    std::map<int, std::string> ports_;
    std::vector<std::unique_ptr<sim::Installation>> installations_;
};
