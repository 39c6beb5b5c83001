/*
 * Gives LAN tests a ready-made chain: calls on the link pass through the LAN transport and a real
 * socket to a simulated board in front of a simulated panel. SetUp installs the clock and the link
 * as the program's own; a test then starts a board, which also gives the transport its address,
 * and opens the link. TearDown stops the board and withdraws both globals before the members they
 * point to are destroyed.
 */
#pragma once

#include "app/clock.h"
#include "images/brand_table.h"
#include "link/lan_link.h"
#include "link/panel_link.h"
#include "sim/net/network_board.h"
#include "sim/panel.h"
#include "sim/scenario.h"
#include "support/scripted_sink.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

// A panel link in LAN mode, wired to a simulated network board on
// 127.0.0.1 in front of a panel of brand 1. The link's fixed pauses run on
// a manual clock; socket time-outs stay real.
class LanTest : public ::testing::Test {
  protected:
    static constexpr const char* host = "127.0.0.1";
    static constexpr const char* userName = "admin";
    static constexpr const char* password = "zimt";

    void SetUp() override {
        installClock(&clock);
        installPanelLink(&link);
        selectBrand(1);
        link.setLanMode(true);
        link.setLanTransport(&lan);
        link.setProgressSink(&sink);
    }
    void TearDown() override {
        board.reset();
        installPanelLink(nullptr);
        installClock(nullptr);
    }

    sim::net::NetworkBoard& startBoard(sim::net::BoardConfig config) {
        // Replaces a board that is already running: transcripts and counters start afresh while
        // the panel and its recorded writes carry over, so a test can start one board per table
        // row.
        board = std::make_unique<sim::net::NetworkBoard>(panel, std::move(config));
        return *board;
    }
    sim::net::NetworkBoard& startOlderBoard(const std::string& greeting = "") {
        sim::net::BoardConfig config;
        config.greeting = greeting;
        startBoard(config);
        // The port is known once the board runs, so the address is set after the start.
        lan.setBoard(host, board->port(), greeting);
        return *board;
    }
    sim::net::NetworkBoard& startNewerBoard(bool unlocked = false) {
        sim::net::BoardConfig config;
        config.kind = sim::net::BoardKind::Newer;
        config.userName = userName;
        config.password = password;
        config.unlocked = unlocked;
        startBoard(config);
        lan.setLoginNeeded(true);
        lan.setBoard(host, board->port(), password);
        lan.setUserName(userName);
        lan.setPassword(password);
        return *board;
    }

    // The unscrambled 8-byte header that opened the board's connection `index`.
    std::vector<std::uint8_t> firstHeaderOf(std::size_t index, std::size_t skip = 0) {
        const std::vector<std::uint8_t> bytes = board->transcripts().at(index);
        // Needs at least skip + 8 received bytes; skip steps over a greeting sent ahead of the
        // header. XOR with the same key undoes the scrambling.
        std::vector<std::uint8_t> header(bytes.begin() + skip, bytes.begin() + skip + 8);
        for (std::uint8_t& byte : header)
            byte ^= currentBrand.linkKey;
        return header;
    }

    std::string readModelCode() {
        std::uint8_t code[5] = {};
        if (link.readBlock(code, 0x4005, 5, 0, 0) != 0)
            return "failed";
        return std::string(code, code + 5);
    }

    ManualClock clock;
    ScriptedSink sink;
    sim::Scenario scenario;
    sim::Panel panel{scenario};
    LanLink lan;
    PanelLink link;
    std::unique_ptr<sim::net::NetworkBoard> board;
};
