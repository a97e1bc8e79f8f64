#!/usr/bin/env python3
"""Writes the game's short sound effects (assets/sounds/*.wav), using only the standard library.

star.wav: the pick-up chime of a star, two bell partials a fifth apart with a quick decay.
result_star1.wav, result_star2.wav, result_star3.wav: the result screen's star reveals, one pop a
step higher for each star (C, E, G).
count_score.wav: the ticks of the score counting up, quick at first and slowing like the count.
count_complete.wav: the rising major arpeggio when the count has finished.
hit.wav: the optional click of a landing, short and bright so it marks the moment and no more.
miss.wav: a missed landing, a low falling thud with a little grit.
"""
import math
import os
import struct
import wave

RATE = 22050


def write(path, samples):
    frames = bytearray()
    for value in samples:
        frames += struct.pack('<h', int(max(-1.0, min(1.0, value)) * 32767))
    with wave.open(path, 'wb') as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(bytes(frames))


def pop(path, freq, seconds=0.32):
    # A soft sine pop: a fast attack, a little downward bend and a short ring.
    samples = []
    phase = 0.0
    for i in range(int(RATE * seconds)):
        t = i / RATE
        bend = freq * (1.0 + 0.25 * math.exp(-t * 40.0))
        phase += 2 * math.pi * bend / RATE
        envelope = math.exp(-t * 12.0) * min(1.0, t / 0.003)
        samples.append(0.42 * envelope * (math.sin(phase) + 0.25 * math.sin(2 * phase)))
    write(path, samples)


def ticks(path, seconds=2.0):
    # Clicks whose spacing grows as an ease-out count slows down, fading toward the end.
    samples = [0.0] * int(RATE * seconds)
    t = 0.0
    while t < seconds - 0.05:
        start = int(t * RATE)
        level = 0.35 * (1.0 - 0.6 * t / seconds)
        for j in range(int(0.018 * RATE)):
            if start + j >= len(samples):
                break
            local = j / RATE
            samples[start + j] += level * math.exp(-local * 260.0) * math.sin(2 * math.pi * 2400 * local)
        t += 0.035 + 0.12 * (t / seconds) ** 2
    write(path, samples)


def arpeggio(path, notes=(523.25, 659.25, 783.99, 1046.5), step=0.07, seconds=0.9):
    samples = [0.0] * int(RATE * seconds)
    for n, freq in enumerate(notes):
        begin = n * step
        for i in range(int(begin * RATE), len(samples)):
            local = i / RATE - begin
            envelope = math.exp(-local * 5.0) * min(1.0, local / 0.005)
            samples[i] += 0.16 * envelope * (math.sin(2 * math.pi * freq * local) +
                                            0.35 * math.sin(2 * math.pi * freq * 2 * local))
    write(path, samples)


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


def hit(path, seconds=0.06):
    # A woodblock-like click: two high partials that die within a few milliseconds.
    samples = []
    for i in range(int(RATE * seconds)):
        t = i / RATE
        envelope = math.exp(-t * 90.0) * min(1.0, t / 0.0005)
        samples.append(0.5 * envelope * (math.sin(2 * math.pi * 1800 * t) + 0.5 * math.sin(2 * math.pi * 3100 * t)))
    write(path, samples)


def miss(path, seconds=0.35):
    # A thud that falls in pitch, with a little noise so it reads as a stumble, not a note.
    samples = []
    phase = 0.0
    noise = 12345
    for i in range(int(RATE * seconds)):
        t = i / RATE
        freq = 180.0 * math.exp(-t * 4.0) + 50.0
        phase += 2 * math.pi * freq / RATE
        noise = (noise * 1103515245 + 12345) & 0x7FFFFFFF
        grit = (noise / 0x7FFFFFFF - 0.5) * math.exp(-t * 30.0)
        envelope = math.exp(-t * 9.0) * min(1.0, t / 0.004)
        samples.append(0.55 * envelope * math.sin(phase) + 0.25 * grit)
    write(path, samples)


if __name__ == '__main__':
    out = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'assets', 'sounds')
    os.makedirs(out, exist_ok=True)
    chime(os.path.join(out, 'star.wav'))
    for n, freq in enumerate((1046.5, 1318.5, 1568.0), start=1):
        pop(os.path.join(out, 'result_star%d.wav' % n), freq)
    ticks(os.path.join(out, 'count_score.wav'))
    arpeggio(os.path.join(out, 'count_complete.wav'))
    hit(os.path.join(out, 'hit.wav'))
    miss(os.path.join(out, 'miss.wav'))
