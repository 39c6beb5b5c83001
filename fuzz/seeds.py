#!/usr/bin/env python3
"""Writes the fuzz targets' seed inputs into <dir>/<target>/: the project's own
files (message files, simulator scenarios) and answers shaped like the tests';
and <dir>/sim_scenario.dict, the scenario files' words for libFuzzer's -dict."""
import pathlib
import re
import sys

root = pathlib.Path(__file__).resolve().parent.parent
out = pathlib.Path(sys.argv[1])


def total(data):
    return sum(data) & 0xFF


def with_sum(data):
    return bytes(data) + bytes([total(data)])


def le(value, width):
    return value.to_bytes(width, "little")


def pieces(text, size=1024):
    """The file in pieces of whole lines of about `size` bytes: small inputs keep the fuzzer quick."""
    piece = b""
    for line in text.splitlines(keepends=True):
        if len(piece) + len(line) > size and piece:
            yield piece
            piece = b""
        piece += line
    if piece:
        yield piece


def entry(start, end, kind):
    return le(start, 4) + le(end, 4) + le(kind, 2)


seeds = {
    "frame_reply_serial": [bytes([0, 0, 4]) + with_sum(b"\x10\x20\x30\x40"), bytes([1, 0, 4, 0xA0])],
    "frame_reply_lan": [bytes([4, 0, 4]) + with_sum(b"\x10\x20\x30\x40"), bytes([5, 0, 66]) + bytes(67)],
    "extended_read": [bytes([0, 20]) + with_sum(bytes(range(28))), bytes([1, 12]) + with_sum(bytes(20))],
    "secure_reply": [bytes([0, 0, 16]) + bytes(range(32)), bytes([1, 0, 0]) + bytes(range(16))],
    "discovery_reply": [b"5.10|00704|Vestaline 704|2.03|extra", b"err", b"||desc||\x00\r\n1|2|3|4\n"],
    "older_board_answers": [bytes([15, 0]) + with_sum(bytes(range(13))), bytes([5, 0x33, 0, 0, 0, 0x33]),
                            bytes([1, 0]), bytes([5, 0, 0, 0, 0, 0xAA])],
    "power_supply_mailbox": [bytes([0, 0x10, 0x00, 8]) + b"\x08\x00" + with_sum(b"\x01\x10\x00\x08" + bytes(8)),
                             bytes([3, 0x01, 0x02]) + b"\x00" + b"\x08\x00" + b"\xC7\x01\x02\x00\xCA"],
    "voice_directory": [bytes([2]) + entry(5000, 5400, 1) + bytes(400) + entry(6000, 6250, 2) + bytes(250),
                        bytes([0]) + entry(0, 0, 0) * 8 + entry(5000, 5004, 1) + b"ciao",
                        bytes([1]) + entry(9000, 8000, 1) + entry(5000, 0x41FFF0, 3)],
    "programming_conversion": [bytes([step % 4, step]) + bytes(range(256)) for step in range(7)]
                              + [bytes([5, 3]) + bytes(64), bytes([2, 5]) + b"\xFF" * 32],
    "gsm_scenario_reply": [with_sum(b"\x01\x00\x00" + b"Scenario casa".ljust(18)), with_sum(b"\xFF" + bytes(20))],
    "settings_file": [
        b"[parametri]\nlingua=1\nservice=1\n[serial]\ncom1=/dev/pts/7\ndefaults=0\n",
        b"[parametri]\nlingua=2\n[ip_features]\nurl=192.168.1.50\nporta=3001\nusername=admin\nnvo_type=1\n"
        b"broadcast=127.0.0.1\n[netvora_k]\nip_1=192\nip_2=168\nip_3=1\nip_4=60\nip_porta=1001\n"
        b"[update_nvr]\nip_upgraded=10.0.0.2\nport_upgraded=21\n[ip_address]\nCount=2\nIP_0=1.2.3.4\n"
        b"password=x\n",
    ],
    "ftp_listing": [b"NVR_UPGRADE.tar\r\nNVR_UPGRADE_done\r\n", b"ethers\nhosts\nNVR_AM1705\n"],
    "hardware_description": [b"MODEL_QTV740\r\nrev 2\n", b"MODEL_RZ820", b"\x00\xff\r\n"],
    "message_file": [piece for p in sorted((root / "src/text/messages").glob("*.txt"))
                     for piece in pieces(p.read_bytes())],
    "sim_scenario": [b"\x00" + (root / "sim/scenarios" / name).read_bytes()
                     for name in ("demo.json", "power_supply.json")]
                    + [b"\x01" + (root / "sim/scenarios/older_board.json").read_bytes()]
                    + [b"\x02" + p.read_bytes() for p in sorted((root / "sim/scenarios").glob("modem_*.json"))],
}

for target, inputs in seeds.items():
    directory = out / target
    directory.mkdir(parents=True, exist_ok=True)
    for index, data in enumerate(inputs):
        (directory / f"seed_{index}").write_bytes(data)

# Every plain word quoted in the simulator's sources: its scenario keys and values among them.
words = set()
for source in (root / "sim").rglob("*.cpp"):
    words.update(re.findall(r'"([A-Za-z][A-Za-z0-9]{1,30})"', source.read_text()))
(out / "sim_scenario.dict").write_text("".join(f'"\\"{word}\\""\n' for word in sorted(words)))
