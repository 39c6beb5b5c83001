#pragma once

#include "sim/bytes.h"
#include "sim/frame_session.h"
#include "sim/panel.h"
#include "sim/trace.h"

#include <cstddef>
#include <functional>
#include <mutex>
#include <optional>
#include <vector>

namespace sim::boot {

// The serial line's bytes go to the panel's boot loader while it owns the
// line, otherwise to the frame receiver. After the update mode command the
// first request that does not open with a frame command is the loader's.
std::vector<Outgoing> routeLineInput(Panel& panel, FrameSession& session, Trace& trace,
                                     const std::uint8_t* data, std::size_t count, int hostBaud);

// The same for a transport that reads requests itself (the network board):
// given a request's first bytes, nothing when they are a frame for the
// application; otherwise the loader's reply bytes (maybe none), once the rest
// of its packet has been read through `readMore`. `panelMutex` guards the panel.
std::optional<Bytes> bootLoaderExchange(Panel& panel, std::mutex& panelMutex, const Bytes& first,
                                        const std::function<Bytes(std::size_t)>& readMore);

} // namespace sim::boot
