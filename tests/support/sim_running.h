#pragma once

#include "sim/installation.h"
#include "sim_host.h"

#include <memory>
#include <string>
#include <string_view>

// A simulated installation served on its pseudo-terminal with a host port open on it.
struct RunningSim {
    explicit RunningSim(std::string_view scenarioJson) : sim(sim::Scenario::fromJson(scenarioJson)) {
        sim.start();
        port = std::make_unique<simhost::Port>(sim.ptyPath());
    }

    sim::Installation sim;
    std::unique_ptr<simhost::Port> port;
};
