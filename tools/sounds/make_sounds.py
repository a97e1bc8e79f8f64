#!/usr/bin/env python3
"""Writes the game's short sound effects (assets/sounds/*.wav), using only the standard library.

star.wav: the pick-up chime of a star, two bell partials a fifth apart with a quick decay.
"""
import math
import os
import struct
import wave

RATE = 22050


def chime(path, seconds=0.45, notes=(1318.5, 1975.5)):
    frames = bytearray()
    count = int(RATE * seconds)
    for i in range(count):
        t = i / RATE
        # The second note enters a little later, so the chime rises.
        value = 0.0
        for n, freq in enumerate(notes):
            start = n * 0.06
            if t < start:
                continue
            local = t - start
            envelope = math.exp(-local * 9.0) * min(1.0, local / 0.004)
            value += envelope * (math.sin(2 * math.pi * freq * local) + 0.3 * math.sin(2 * math.pi * freq * 2.01 * local))
        frames += struct.pack('<h', int(max(-1.0, min(1.0, value * 0.38)) * 32767))
    with wave.open(path, 'wb') as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(bytes(frames))


if __name__ == '__main__':
    out = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'assets', 'sounds')
    os.makedirs(out, exist_ok=True)
    chime(os.path.join(out, 'star.wav'))
