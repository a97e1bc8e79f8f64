"""Minimal Standard MIDI File writer (format 1, metrical division)."""

import struct


def var_int(value):
    """Variable-length quantity, as delta times and meta lengths are written."""
    if value < 0:
        raise ValueError("negative length")
    out = [value & 0x7F]
    value >>= 7
    while value:
        out.append(0x80 | (value & 0x7F))
        value >>= 7
    return bytes(reversed(out))


class Track:
    """Events of one track chunk; sorted by tick when written.

    The sort order at one tick is: meta and set-up events, note-offs, note-ons. A note that ends
    exactly where the next one starts is therefore released before it is struck again.
    """

    ORDER_SETUP = 0
    ORDER_OFF = 1
    ORDER_ON = 2

    def __init__(self, name, channel=None):
        self.name = name
        self.channel = channel  # 0..15, None for the conductor track
        self.events = []  # (tick, order, sequence, bytes)
        self.end_tick = 0
        self._seq = 0
        self.meta(0, 0x03, name.encode("ascii"))

    def _add(self, tick, order, data):
        self.events.append((tick, order, self._seq, data))
        self._seq += 1
        self.end_tick = max(self.end_tick, tick)

    def meta(self, tick, meta_type, payload):
        self._add(tick, self.ORDER_SETUP, bytes([0xFF, meta_type]) + var_int(len(payload)) + payload)

    def tempo(self, tick, microseconds_per_quarter):
        self.meta(tick, 0x51, microseconds_per_quarter.to_bytes(3, "big"))

    def time_signature(self, tick, numerator, denominator):
        power = denominator.bit_length() - 1
        self.meta(tick, 0x58, bytes([numerator, power, 24, 8]))

    def key_signature(self, tick, sharps, minor):
        self.meta(tick, 0x59, bytes([sharps & 0xFF, 1 if minor else 0]))

    def program(self, tick, program):
        self._add(tick, self.ORDER_SETUP, bytes([0xC0 | self.channel, program]))

    def control(self, tick, controller, value):
        self._add(tick, self.ORDER_SETUP, bytes([0xB0 | self.channel, controller, value]))

    def note(self, tick, duration, key, velocity):
        if not 0 <= key <= 127:
            raise ValueError("key out of range: %d" % key)
        if duration <= 0:
            raise ValueError("note without length at tick %d" % tick)
        velocity = max(1, min(127, int(velocity)))
        self._add(tick, self.ORDER_ON, bytes([0x90 | self.channel, key, velocity]))
        self._add(tick + duration, self.ORDER_OFF, bytes([0x80 | self.channel, key, 0]))

    def note_ons(self):
        """(tick, key) of every note-on, in time order."""
        return sorted((e[0], e[3][1]) for e in self.events if (e[3][0] & 0xF0) == 0x90)

    def chunk(self, end_tick=None):
        end = max(self.end_tick, end_tick or 0)
        body = bytearray()
        now = 0
        for tick, _order, _seq, data in sorted(self.events):
            body += var_int(tick - now) + data
            now = tick
        body += var_int(end - now) + b"\xFF\x2F\x00"
        return b"MTrk" + struct.pack(">I", len(body)) + bytes(body)


def write_file(path, tracks, ticks_per_quarter, end_tick):
    """Writes a format 1 file; every track ends at end_tick."""
    data = b"MThd" + struct.pack(">IHHH", 6, 1, len(tracks), ticks_per_quarter)
    for track in tracks:
        data += track.chunk(end_tick)
    with open(path, "wb") as out:
        out.write(data)
    return data
