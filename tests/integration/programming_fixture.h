#pragma once

#include "link_sim_fixture.h"

#include "sim/programming_data.h"
#include "sim/scenario.h"
#include "text/message_catalogue.h"

#include <cstdint>
#include <string>
#include <vector>

// The panel's programming data over the simulated line: panels seeded with
// the data of their release layout, and what the host read and wrote.
class ProgrammingAgainstSimulator : public LinkAgainstSimulator {
  protected:
    using Bytes = std::vector<std::uint8_t>;

    static constexpr int model702 = 0;
    static constexpr int model703 = 1;
    static constexpr int model704 = 2;
    static constexpr int model701 = 3;

    void SetUp() override {
        LinkAgainstSimulator::SetUp();
        MessageCatalogue::select(MessageCatalogue::English);
    }

    // A panel whose every programming-data region holds the pattern of `seed`.
    static sim::Scenario seededPanel(const std::string& model, const std::string& release, int seed,
                                     std::uint32_t counter = 1000, const std::string& more = "") {
        return sim::Scenario::fromJson(R"({"model": ")" + model + R"(", "release": ")" + release +
                                       R"(", "programming": {"pattern": )" + std::to_string(seed) +
                                       R"(, "counter": )" + std::to_string(counter) + "}" + more + "}");
    }

    static Bytes pattern(std::uint32_t address, std::uint32_t length, int seed) {
        Bytes bytes(length);
        for (std::uint32_t k = 0; k < length; ++k)
            bytes[k] = sim::programming::patternByte(address + k, static_cast<std::uint8_t>(seed));
        return bytes;
    }

    static std::uint32_t counterAt(sim::Installation& panel, int bank, std::uint32_t address) {
        const Bytes b = panel.memory(bank, 0, address, 4);
        return b[0] | b[1] << 8 | b[2] << 16 | static_cast<std::uint32_t>(b[3]) << 24;
    }

    // The frames the host sent in a bank, as (address, length), writes or reads.
    static std::vector<std::pair<std::uint32_t, std::uint32_t>> framesIn(const sim::Installation& panel,
                                                                         int bank, sim::wire::Kind kind) {
        std::vector<std::pair<std::uint32_t, std::uint32_t>> frames;
        for (const sim::wire::Request& r : panel.frames())
            if (r.bank == bank && r.kind == kind)
                frames.emplace_back(r.address, r.length);
        return frames;
    }

    // The regions cut into frames of `size` bytes, as a block transfer sends them.
    static std::vector<std::pair<std::uint32_t, std::uint32_t>>
    framesOf(const std::vector<sim::programming::Region>& regions, std::uint32_t size = 66) {
        std::vector<std::pair<std::uint32_t, std::uint32_t>> frames;
        for (const sim::programming::Region& r : regions)
            for (std::uint32_t at = 0; at < r.length; at += size)
                frames.emplace_back(r.address + at, std::min(size, r.length - at));
        return frames;
    }

    static std::string message(int n) { return MessageCatalogue::text(MessageCatalogue::English, n); }
};
