#!/usr/bin/env python3
"""Writes the test songs that measure make-chart: MIDI with known beat times, rendered with
fluidsynth and a General MIDI soundfont, encoded to MP3 with lame.

  python3 tools/charting/make_test_songs.py OUTDIR            the set of test songs (~1 min of work)
  python3 tools/charting/make_test_songs.py OUTDIR --fixture  the short MP3 the ctest tests decode
  python3 tools/charting/make_test_songs.py OUTDIR --long MIN one song of MIN minutes (the benchmark)

Each song NAME gives NAME.mid (the arrangement, not a chart), NAME.mp3 and NAME.json with the
true beat times ("beats", seconds), the audible span of each beat ("audible") and the song's facts.
Python 3 standard library only, besides the fluidsynth and lame programs.
"""

import json
import math
import os
import random
import subprocess
import sys
import wave

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "songs"))
import smf  # noqa: E402

TPQ = 480
SOUNDFONT = "/usr/share/sounds/sf2/FluidR3_GM.sf2"

# name, bpm, beats per bar, swing (share of the off-beat eighth moved late), drift (+/- share),
# intro bars without drums, pause bars in the middle, bars of music.
SONGS = [
    ("slow-ballad-70", 70, 4, 0.0, 0.0, 2, 0, 20),
    ("soul-78-swing", 78, 4, 0.6, 0.0, 0, 0, 22),
    ("hiphop-88", 88, 4, 0.0, 0.0, 1, 1, 24),
    ("pop-100", 100, 4, 0.0, 0.0, 0, 0, 26),
    ("shuffle-108-swing", 108, 4, 0.66, 0.0, 1, 0, 26),
    ("drift-112", 112, 4, 0.0, 0.02, 0, 0, 28),
    ("funk-120-pause", 120, 4, 0.0, 0.0, 0, 2, 30),
    ("waltz-132", 132, 3, 0.0, 0.0, 2, 0, 36),
    ("house-128-intro", 128, 4, 0.0, 0.0, 4, 0, 32),
    ("drift-140", 140, 4, 0.0, 0.02, 1, 1, 34),
    ("rock-156", 156, 4, 0.0, 0.0, 0, 0, 36),
    ("punk-172-swing", 172, 4, 0.5, 0.0, 1, 0, 40),
    ("dnb-180", 180, 4, 0.0, 0.0, 2, 2, 44),
    ("drift-96-intro", 96, 4, 0.0, 0.02, 4, 0, 24),
]

def beat_times(bpm, beats, drift, seed):
    """Times of beats 0..beats (seconds) and the tempo of each beat, with a slow sine drift."""
    rnd = random.Random(seed)
    phase = rnd.random() * 2 * math.pi
    times, tempi = [0.0], []
    for b in range(beats):
        tempo = bpm * (1 + drift * math.sin(phase + 2 * math.pi * b / 32))
        tempi.append(tempo)
        times.append(times[-1] + 60.0 / tempo)
    return times, tempi


def compose(layout, seed):
    name, bpm, meter, swing, drift, intro_bars, pause_bars, bars = layout
    rnd = random.Random(seed)
    total_bars = bars
    beats = total_bars * meter
    times, tempi = beat_times(bpm, beats, drift, seed)
    conductor = smf.Track("conductor")
    for b, tempo in enumerate(tempi):
        if b == 0 or drift:
            conductor.tempo(b * TPQ, int(round(60000000 / tempo)))
    conductor.time_signature(0, meter, 4)
    drums = smf.Track("drums", 9)
    bass = smf.Track("bass", 1)
    pad = smf.Track("pad", 2)
    lead = smf.Track("lead", 3)
    bass.program(0, 33)
    pad.program(0, 89)
    lead.program(0, 80)
    pause_from = (total_bars // 2) if pause_bars else -1
    roots = [45, 41, 36, 43] if rnd.random() < 0.5 else [40, 45, 43, 38]
    scale = [0, 2, 4, 7, 9, 12, 14, 16]
    audible = []
    off = int(TPQ / 2 + swing * TPQ / 2 * (1 / 3)) if swing else TPQ // 2
    for bar in range(total_bars):
        in_pause = pause_from <= bar < pause_from + pause_bars
        chorus = (bar // 8) % 2 == 1
        root = roots[(bar // 2) % len(roots)]
        t0 = bar * meter * TPQ
        for beat in range(meter):
            audible.append(not in_pause)
        if in_pause:
            continue
        pad.note(t0, meter * TPQ - 10, root + 24, 60)
        pad.note(t0, meter * TPQ - 10, root + 28, 55)
        pad.note(t0, meter * TPQ - 10, root + 31, 55)
        # The lead holds a long note at the start of every fourth bar (a held sound for the hold
        # tiles) and plays quarter and eighth notes otherwise.
        if bar % 4 == 0:
            lead.note(t0, 2 * TPQ, 72 + scale[rnd.randrange(5)], 95)
            rest_from = 2
        else:
            rest_from = 0
        for beat in range(rest_from, meter):
            if rnd.random() < 0.8:
                lead.note(t0 + beat * TPQ, TPQ - 30, 72 + scale[rnd.randrange(len(scale))], 85)
        if bar < intro_bars:
            continue
        for beat in range(meter):
            t = t0 + beat * TPQ
            bass.note(t, TPQ // 2, root + (12 if beat % 2 else 0), 100)
            if beat % 2 == 0 or meter == 3 and beat == 0:
                drums.note(t, 60, 36, 120)
            if (beat % 2 == 1 and meter == 4) or (meter == 3 and beat > 0):
                drums.note(t, 60, 38, 110 if chorus else 95)
            drums.note(t, 40, 42, 80)
            drums.note(t + off, 40, 42, 60)
            if chorus and beat == 0 and bar % 8 == 0:
                drums.note(t, 200, 49, 110)
    end_tick = total_bars * meter * TPQ + 2 * TPQ
    tracks = [conductor, drums, bass, pad, lead]
    return tracks, end_tick, times[:beats], audible, {
        "name": name, "bpm": bpm, "meter": meter, "swing": swing, "drift": drift,
        "introBars": intro_bars, "pauseBars": pause_bars, "bars": total_bars}


def render(mid, wav, mp3, gain="0.7"):
    subprocess.run(["fluidsynth", "-ni", "-q", "-g", gain, "-r", "44100", "-F", wav, SOUNDFONT, mid],
                   check=True, stdout=subprocess.DEVNULL)
    subprocess.run(["lame", "--quiet", "-m", "m", "-b", "128", wav, mp3], check=True)
    os.remove(wav)


def write_song(out, layout, seed):
    tracks, end_tick, beats, audible, facts = compose(layout, seed)
    base = os.path.join(out, facts["name"])
    smf.write_file(base + ".mid", tracks, TPQ, end_tick)
    render(base + ".mid", base + ".wav", base + ".mp3")
    facts["beats"] = beats
    facts["audible"] = audible
    with open(base + ".json", "w") as f:
        json.dump(facts, f)
    return base + ".mp3"


def main():
    args = sys.argv[1:]
    if not args:
        sys.exit(__doc__)
    out = args[0]
    os.makedirs(out, exist_ok=True)
    if "--fixture" in args:
        layout = ("fixture", 120, 4, 0.0, 0.0, 0, 0, 1)
        tracks, end_tick, _, _, _ = compose(layout, 7)
        base = os.path.join(out, "short-song")
        smf.write_file(base + ".mid", tracks, TPQ, end_tick - 2 * TPQ)
        subprocess.run(["fluidsynth", "-ni", "-q", "-g", "0.7", "-r", "44100", "-F", base + ".wav", SOUNDFONT,
                        base + ".mid"], check=True, stdout=subprocess.DEVNULL)
        # Three seconds are enough; 48 kbit/s is the lowest rate at which lame still writes the
        # Info frame that announces the length, which the cut-short test needs.
        with wave.open(base + ".wav", "rb") as src:
            params = src.getparams()
            frames = src.readframes(3 * src.getframerate())
        with wave.open(base + ".wav", "wb") as dst:
            dst.setparams(params)
            dst.writeframes(frames)
        subprocess.run(["lame", "--quiet", "-m", "m", "-b", "48", base + ".wav", base + ".mp3"], check=True)
        os.remove(base + ".wav")
        os.remove(base + ".mid")
        print(base + ".mp3")
        return
    if "--long" in args:
        minutes = float(args[args.index("--long") + 1])
        bars = int(minutes * 60 * 124 / 60 / 4)
        print(write_song(out, ("long-124", 124, 4, 0.0, 0.0, 2, 0, bars), 11))
        return
    for i, layout in enumerate(SONGS):
        print(write_song(out, layout, 100 + i))


if __name__ == "__main__":
    main()
