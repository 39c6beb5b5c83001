#pragma once

#include "sim/boot/boot_loader_config.h"

#include <nlohmann/json_fwd.hpp>

namespace sim::boot {

// The scenario's "bootLoader" object (timing and packet faults) and its
// "hardware" key ("128k", the default, or "64k"). Throws ScenarioError.
void readBootLoader(BootLoaderConfig& config, const nlohmann::json& value);
void readHardware(BootLoaderConfig& config, const nlohmann::json& value);

} // namespace sim::boot
