#!/usr/bin/python3
"""A Linux-based device of the installation as its FTP upgrade sees it: an FTP
server (pyftpdlib) with a "root" account over a directory tree holding /etc,
/tmp and /var, and the device's upgrade service. When the start trigger
arrives in /tmp and the package is in place, the service creates the unpacked
marker (network board only) and later the done marker; the reset trigger is
recorded. Every file received and every action is one line of the event file.

Prints "ready <port>" once it listens; runs until SIGTERM or SIGINT.
"""
import argparse
import logging
import os
import signal
import sys
import threading

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import DTPHandler, FTPHandler
from pyftpdlib.servers import FTPServer

# start trigger -> (package path, unpacked marker or None, done marker)
UPGRADES = {
    "NVR_UPGRADE_go": ("tmp/NVR_UPGRADE.pkg", "NVR_UPGRADE.tar", "NVR_UPGRADE_done"),
    "ARVELO_UPGRADE_go": ("var/ARVELO_UPGRADE.pkg", None, "ARVELO_UPGRADE_done"),
}


class Device:
    def __init__(self, root, events, unpack_delay, done_delay):
        self.root = root
        self.events = events
        self.unpack_delay = unpack_delay
        self.done_delay = done_delay
        self.lock = threading.Lock()
        self.timers = []

    def record(self, line):
        with self.lock:
            with open(self.events, "a") as out:
                out.write(line + "\n")

    def later(self, delay, action):
        timer = threading.Timer(delay, action)
        timer.daemon = True
        self.timers.append(timer)
        timer.start()

    def create_marker(self, name):
        with open(os.path.join(self.root, "tmp", name), "w"):
            pass
        self.record("marker /tmp/" + name)

    def received(self, path):
        relative = "/" + os.path.relpath(path, self.root)
        self.record("received " + relative)
        directory, name = os.path.split(relative)
        if directory != "/tmp":
            return
        if name == "reset":
            self.record("reset")
        elif name in UPGRADES:
            package, unpacked, done = UPGRADES[name]
            if not os.path.exists(os.path.join(self.root, package)):
                self.record("no package /" + package)
                return
            if unpacked:
                self.later(self.unpack_delay, lambda: self.create_marker(unpacked))
            self.later(self.unpack_delay + self.done_delay, lambda: self.create_marker(done))

    def stop(self):
        for timer in self.timers:
            timer.cancel()


def dropping_data_channel(limit, device):
    """A data channel that drops the session once an upload has brought `limit` bytes."""

    class DroppingDTPHandler(DTPHandler):
        def handle_read(self):
            super().handle_read()
            if self.receive and not self._closed and self.tot_bytes_received >= limit:
                device.record("dropped after %d bytes" % self.tot_bytes_received)
                self.cmd_channel.close()

        handle_read_event = handle_read  # the base class binds its own handle_read there

    return DroppingDTPHandler


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--root", required=True, help="the device's file system: etc, tmp, var")
    parser.add_argument("--password", required=True, help="the root account's password")
    parser.add_argument("--port", type=int, default=0, help="0: any free port")
    parser.add_argument("--events", help="event file (default: ROOT/../device-events.txt)")
    parser.add_argument("--unpack-delay", type=float, default=1.0, help="seconds from trigger to unpacked marker")
    parser.add_argument("--done-delay", type=float, default=2.0, help="seconds from unpacked to done marker")
    parser.add_argument("--drop-upload-after", type=int, default=0,
                        help="bytes of an upload after which the device drops its connections (0: never)")
    args = parser.parse_args()

    root = os.path.realpath(args.root)
    for sub in ("etc", "tmp", "var"):
        os.makedirs(os.path.join(root, sub), exist_ok=True)
    events = args.events or os.path.join(os.path.dirname(root), "device-events.txt")
    device = Device(root, events, args.unpack_delay, args.done_delay)

    authorizer = DummyAuthorizer()
    authorizer.add_user("root", args.password, root, perm="elradfmwMT")

    class Handler(FTPHandler):
        # A wrong password is answered at once: the program's second attempt follows quickly.
        auth_failed_timeout = 0.05

        def on_file_received(self, file):
            device.received(file)

    Handler.authorizer = authorizer
    if args.drop_upload_after > 0:
        Handler.dtp_handler = dropping_data_channel(args.drop_upload_after, device)
    logging.basicConfig(level=logging.WARNING)
    server = FTPServer(("127.0.0.1", args.port), Handler)
    port = server.socket.getsockname()[1]

    def stop(*_):
        device.stop()
        server.close_all()
        sys.exit(0)

    signal.signal(signal.SIGTERM, stop)
    signal.signal(signal.SIGINT, stop)
    print("ready %d" % port, flush=True)
    server.serve_forever(handle_exit=False)


if __name__ == "__main__":
    main()
