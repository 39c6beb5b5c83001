#pragma once

#include "app/progress_sink.h"
#include "images/firmware_image.h"
#include "link/link_target.h"

#include <functional>
#include <span>

class PanelLink;

// Generated placeholder firmware goes to the device simulator only: a real
// device that took it would have to be sent back to the factory.

// The one call a procedure makes before it writes anything to a device. When
// any of `images` is a placeholder (ImageCatalogue::isPlaceholder) and
// `target` is not the simulator, it shows a box saying that this build
// carries placeholder firmware and how to build with the vendor's files,
// and returns false: the procedure then ends without opening anything.
// True otherwise, and when the target is Nothing (the open fails by itself).
bool firmwareMayBeSent(ProgressSink& sink, std::span<const FirmwareImage> images, const LinkTarget& target);

// What PanelLink::open(port) would reach, worked out without connecting:
// the board's host in LAN mode, otherwise the device COM `port` names.
LinkTarget panelLinkTarget(const PanelLink& link, int port);

namespace SimulatorTarget {

// True for a pseudo-terminal (a path that resolves under /dev/pts/) and for
// a loopback host (127.0.0.0/8, ::1, "localhost"); names are not resolved.
bool isSimulator(const LinkTarget& target);

// Tests stand in for real hardware (or for the simulator) here; an empty
// function brings back isSimulator.
void overrideCheck(std::function<bool(const LinkTarget&)> check);

} // namespace SimulatorTarget
