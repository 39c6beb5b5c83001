/*
 * Turns a JSON scenario into the BoardConfig of an older board. Keys are checked and converted one
 * by one, and a key that is absent leaves the default from BoardConfig or OlderLoaderConfig in
 * place. Each complaint carries the path of the value at fault, built up as the parser descends.
 */
#include "sim/net/older_board_scenario.h"

#include "sim/scenario.h"
#include "sim/scenario_json.h"

namespace sim::net {
namespace {

using namespace scenario_json;

// where is the path of this entry, such as "faults[2]"; a bad kind in it is then reported at
// "faults[2].kind".
LoaderBlockFault blockFaultOf(const json& value, const std::string& where) {
    allowOnly(value, where, {"phase", "block", "kind"});
    // Checked first because value is const, and looking up a missing key with [] on a const json
    // object is not allowed.
    if (!value.contains("phase") || !value.contains("block") || !value.contains("kind"))
        fail(where, "needs \"phase\", \"block\" and \"kind\"");
    LoaderBlockFault f;
    const std::string phase = text(value["phase"], where + ".phase");
    if (phase == "loader")
        f.phase = LoaderBlockFault::Phase::Loader;
    else if (phase == "firmware")
        f.phase = LoaderBlockFault::Phase::Firmware;
    else
        fail(where + ".phase", "must be \"loader\" or \"firmware\"");
    // The range fits the 256 firmware blocks. The loader phase has only blocks 0 to 13, so a
    // loader fault with a higher number never matches.
    f.block = static_cast<int>(number(value["block"], where + ".block", 0, 255));
    const std::string kind = text(value["kind"], where + ".kind");
    if (kind == "wrongSum")
        f.kind = LoaderBlockFault::Kind::WrongSum;
    else if (kind == "silence")
        f.kind = LoaderBlockFault::Kind::Silence;
    else if (kind == "close")
        f.kind = LoaderBlockFault::Kind::Close;
    else
        fail(where + ".kind", "must be \"wrongSum\", \"silence\" or \"close\"");
    return f;
}

} // namespace

BoardConfig olderBoardConfigFromJson(std::string_view source) {
    json root;
    try {
        // The last two arguments make the parser throw on bad input and skip comments.
        root = json::parse(source, nullptr, true, true);
    } catch (const json::exception& e) {
        // Rethrown as ScenarioError so that callers have one exception type to handle for a bad
        // scenario.
        throw ScenarioError(std::string("not valid JSON: ") + e.what());
    }
    allowOnly(root, "board",
              {"description", "port", "greeting", "identity", "queryBadSum", "switchOver", "faults"});
    BoardConfig c;
    if (root.contains("port"))
        c.port = static_cast<int>(number(root["port"], "port", 0, 65535));
    if (root.contains("greeting"))
        c.greeting = text(root["greeting"], "greeting");
    if (root.contains("identity")) {
        c.loader.identity = bytesOf(root["identity"], "identity");
        // An empty value is refused as well; otherwise OlderBoardLoader would quietly replace it
        // with its built-in identity.
        if (c.loader.identity.size() != 6)
            fail("identity", "the board has 6 identity bytes");
    }
    if (root.contains("queryBadSum"))
        c.loader.queryBadSum = flag(root["queryBadSum"], "queryBadSum");
    if (root.contains("switchOver")) {
        const std::string how = text(root["switchOver"], "switchOver");
        if (how == "answer")
            c.loader.switchOver = OlderLoaderConfig::SwitchOver::Answer;
        else if (how == "close")
            c.loader.switchOver = OlderLoaderConfig::SwitchOver::Close;
        else if (how == "otherAnswer")
            c.loader.switchOver = OlderLoaderConfig::SwitchOver::OtherAnswer;
        else
            fail("switchOver", "must be \"answer\", \"close\" or \"otherAnswer\"");
    }
    if (root.contains("faults")) {
        if (!root["faults"].is_array())
            fail("faults", "must be an array");
        // File order is kept, and it matters: of two faults for the same block the loader uses the
        // earlier.
        for (std::size_t i = 0; i < root["faults"].size(); ++i)
            c.loader.faults.push_back(blockFaultOf(root["faults"][i], "faults[" + std::to_string(i) + "]"));
    }
    return c;
}

BoardConfig olderBoardConfigFromFile(const std::string& path) {
    return scenario_json::parseFile(path, olderBoardConfigFromJson);
}

} // namespace sim::net
