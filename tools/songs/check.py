#!/usr/bin/env python3
"""Checks the committed demo songs and catalogues the way the game will read them.

Each chart MIDI file is read with the game's rules (one tempo from the first tempo event with
delta 0, every note track merged into one beat list, beats within 50 ms joined, key 45 landings,
key 39 camera markers, beat 0 always a landing) and checked for:
  - format 1 with metrical division, 90-180 BPM, a chart 60-150 s long;
  - landings: the first at 0, the next one 2 s or later (taps count from 1.5 s), far more than a
    tile pool needs, every gap half a beat to 4 beats, tap gaps 0.30-0.80 s, hold gaps 1.20 s or
    more (so one hold threshold of 1.0 s fits every song), some holds;
  - camera markers every 8 to 16 bars;
  - the last beat of the chart being the last landing (the course ends on it);
  - no music note on the marker keys 39 and 45;
  - the MP3 lasting as long as the MIDI file (within 0.15 s);
  - with --audio (needs lame): the recording getting louder at the landings than between them.
The catalogues must list every song with the record keys the game reads and addresses that
exist under assets/.

  python3 tools/songs/check.py [--audio]      exit status 0 when everything holds
"""

import argparse
import json
import os
import shutil
import statistics
import struct
import subprocess
import sys
import tempfile
import warnings
import wave

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
ASSETS = os.path.join(ROOT, "assets")

KEY_LANDING, KEY_CAMERA = 45, 39
MIN_GAP_S, MAX_TAP_GAP_S, HOLD_THRESHOLD_S, MIN_HOLD_GAP_S = 0.30, 0.80, 1.00, 1.20
FIRST_GAP_MIN_S = 2.0
MIN_LANDINGS = 60  # a pool of 8-12 tiles needs 14 at the very least
MIN_HOLDS = 5
SONG_KEYS = ["IdMusic", "Name", "Songer", "Image", "Data", "Background", "Level", "StarRequired", "isReward",
             "indexColor"]
ADVENTURE_KEYS = SONG_KEYS + ["LevelAdventure", "Pack", "isAdventure"]


# ---- MIDI, as the game reads it --------------------------------------------------------------
class Midi:
    def __init__(self, data):
        if data[:4] != b"MThd" or struct.unpack(">I", data[4:8])[0] != 6:
            raise ValueError("not a MIDI file")
        self.format, count, self.division = struct.unpack(">HHH", data[8:14])
        if self.division & 0x8000:
            raise ValueError("timecode division")
        self.tracks = []
        pos = 14
        for _ in range(count):
            if data[pos:pos + 4] != b"MTrk":
                raise ValueError("bad track header")
            length = struct.unpack(">I", data[pos + 4:pos + 8])[0]
            self.tracks.append(self._track(data, pos + 8, pos + 8 + length))
            pos += 8 + length

    @staticmethod
    def _var(data, pos):
        value = 0
        for _ in range(4):
            b = data[pos]
            pos += 1
            value = (value << 7) | (b & 0x7F)
            if not b & 0x80:
                break
        return value, pos

    def _track(self, data, pos, end):
        events = []  # dicts: tick, delta, kind, channel, a, b / meta
        tick = 0
        status = 0
        while pos < end:
            delta, pos = self._var(data, pos)
            tick += delta
            if data[pos] & 0x80:
                status = data[pos]
                pos += 1
            if status >> 4 != 0xF:
                kind = status & 0xF0
                a = data[pos]
                pos += 1
                b = 0
                if kind & 0xE0 != 0xC0:
                    b = data[pos]
                    pos += 1
                if kind == 0x90 and b == 0:
                    kind = 0x80
                events.append({"tick": tick, "delta": delta, "kind": kind, "channel": status & 0x0F, "a": a, "b": b})
            elif status == 0xFF:
                meta = data[pos]
                length, pos2 = self._var(data, pos + 1)
                payload = data[pos2:pos2 + length]
                events.append({"tick": tick, "delta": delta, "kind": 0xFF, "meta": meta, "payload": payload})
                pos = pos2 + length
            elif status in (0xF0, 0xF7):
                length, pos = self._var(data, pos)
                pos += length
            else:
                pos += 1
        return events

    def tempo_bpm(self):
        for track in self.tracks:
            for e in track:
                if e["kind"] == 0xFF and e["meta"] == 0x51 and e["delta"] == 0:
                    micro = int.from_bytes(e["payload"][:3], "big")
                    return int(60000000 / micro) & 0xFF
        return 0

    def time_signature(self):
        for track in self.tracks:
            for e in track:
                if e["kind"] == 0xFF and e["meta"] == 0x58:
                    return e["payload"][0], 2 ** e["payload"][1]
        return 4, 4

    def track_name(self, track):
        for e in track:
            if e["kind"] == 0xFF and e["meta"] == 0x03:
                return e["payload"].decode("ascii", "replace")
        return ""

    def end_tick(self):
        return max((track[-1]["tick"] if track else 0) for track in self.tracks)

    def ms_per_tick(self):
        bpm = self.tempo_bpm()
        micro = 60000000 // bpm if bpm else 0
        return micro / 1000 / self.division

    def chart(self):
        """Beats (time ms, [keys]) merged over every note track, as the course builder sees them."""
        scale = self.ms_per_tick()
        lists = []
        for track in self.tracks:
            beats = []
            last = None
            for e in track:
                if e["kind"] != 0x90:
                    continue
                t = scale * e["tick"]
                if not beats or t - last >= 15:
                    beats.append([t, [e["a"]]])
                else:
                    beats[-1][1].append(e["a"])
                last = t
            if beats:
                lists.append(beats)
        if not lists:
            return []
        merged = lists[0]
        for second in lists[1:]:
            merged = merge(merged, list(second))
        return merged


def merge(first, second):
    if not first:
        return second
    out = []
    i = 0
    while i < len(first):
        if not second:
            out.append(first[i])
            i += 1
        elif abs(first[i][0] - second[0][0]) <= 50:
            head = second.pop(0)
            out.append([head[0], head[1] + first[i][1]])
            i += 1
        elif first[i][0] < second[0][0]:
            out.append(first[i])
            i += 1
        else:
            out.append(second.pop(0))
    return out + second


# ---- MP3 -----------------------------------------------------------------------------------
BITRATES = {1: [0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320],
            2: [0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160]}
RATES = {3: [44100, 48000, 32000], 2: [22050, 24000, 16000], 0: [11025, 12000, 8000]}


def mp3_seconds(data):
    """Duration from the Layer III frames, leaving out a leading Xing/Info frame."""
    pos = 0
    if data[:3] == b"ID3":
        size = data[6] << 21 | data[7] << 14 | data[8] << 7 | data[9]
        pos = 10 + size
    samples = 0
    rate = None
    first = True
    while pos + 4 <= len(data):
        h = int.from_bytes(data[pos:pos + 4], "big")
        if h >> 21 != 0x7FF:
            if data[pos:pos + 3] == b"TAG":
                break
            raise ValueError("lost frame sync at byte %d" % pos)
        version = (h >> 19) & 3
        layer = (h >> 17) & 3
        if layer != 1:
            raise ValueError("not Layer III")
        mpeg1 = version == 3
        bitrate = BITRATES[1 if mpeg1 else 2][(h >> 12) & 0xF] * 1000
        rate = RATES[version][(h >> 10) & 3]
        padding = (h >> 9) & 1
        per_frame = 1152 if mpeg1 else 576
        length = (144 if mpeg1 else 72) * bitrate // rate + padding
        frame = data[pos:pos + length]
        if not (first and (b"Xing" in frame[:64] or b"Info" in frame[:64])):
            samples += per_frame
        first = False
        pos += length
    return samples / rate if rate else 0.0


# ---- checks ---------------------------------------------------------------------------------
class Report:
    def __init__(self):
        self.failures = []

    def expect(self, ok, what):
        if not ok:
            self.failures.append(what)
        return ok


def check_song(slug, report, audio):
    path = os.path.join(ASSETS, "songs", slug + ".mid")
    midi = Midi(open(path, "rb").read())
    name = slug
    report.expect(midi.format == 1, "%s: format %d, not 1" % (name, midi.format))
    bpm = midi.tempo_bpm()
    report.expect(90 <= bpm <= 180, "%s: tempo %d BPM outside 90-180" % (name, bpm))
    beat_ms = midi.ms_per_tick() * midi.division
    meter, _ = midi.time_signature()
    bar_ms = beat_ms * meter

    # marker keys only on the marker track
    for track in midi.tracks:
        title = midi.track_name(track)
        keys = {e["a"] for e in track if e["kind"] == 0x90}
        if title == "markers":
            report.expect(keys <= {KEY_LANDING, KEY_CAMERA}, "%s: marker track holds other keys" % name)
        else:
            bad = keys & {KEY_LANDING, KEY_CAMERA}
            report.expect(not bad, "%s: track %s plays marker keys %s" % (name, title, sorted(bad)))
    report.expect(any(midi.track_name(t) == "markers" for t in midi.tracks), "%s: no marker track" % name)

    beats = midi.chart()
    landings, cameras = [], []
    for i, (t, keys) in enumerate(beats):
        cameras += [t] * keys.count(KEY_CAMERA)
        if i == 0 or KEY_LANDING in keys:
            landings.append(t)
    report.expect(landings and landings[0] == 0, "%s: the first landing is not at 0" % name)
    report.expect(len(landings) >= MIN_LANDINGS, "%s: only %d landings" % (name, len(landings)))
    report.expect(landings == sorted(landings), "%s: landings out of order" % name)
    gaps = [b - a for a, b in zip(landings, landings[1:])]
    if gaps:
        report.expect(gaps[0] >= FIRST_GAP_MIN_S * 1000, "%s: second landing at %.0f ms, before taps count" % (name, gaps[0]))
    holds = 0
    for k, gap in enumerate(gaps[1:], start=2):
        beats_in_gap = gap / beat_ms
        where = "%s: gap before landing %d (%.0f ms, %.2f beats)" % (name, k, gap, beats_in_gap)
        report.expect(0.5 - 1e-6 <= beats_in_gap <= 4 + 1e-6, where + " outside half a beat to 4 beats")
        report.expect(abs(beats_in_gap * 2 - round(beats_in_gap * 2)) < 1e-3, where + " off the beat grid")
        seconds = gap / 1000
        tap = MIN_GAP_S - 1e-6 <= seconds <= MAX_TAP_GAP_S + 1e-6
        hold = seconds >= MIN_HOLD_GAP_S - 1e-6
        report.expect(tap or hold, where + " is neither a tap gap nor a hold gap")
        if seconds >= HOLD_THRESHOLD_S:
            holds += 1
            report.expect(beats_in_gap >= 2 - 1e-6, where + " holds for less than 2 beats")
    report.expect(holds >= MIN_HOLDS, "%s: only %d hold tiles" % (name, holds))
    length_s = landings[-1] / 1000 if landings else 0
    report.expect(60 <= length_s <= 150, "%s: course %.1f s long, outside 60-150 s" % (name, length_s))
    report.expect(beats and beats[-1][0] == landings[-1], "%s: the chart's last beat is no landing" % name)

    spacing = [(b - a) / bar_ms for a, b in zip(cameras, cameras[1:])]
    report.expect(len(cameras) >= 3, "%s: only %d camera markers" % (name, len(cameras)))
    for s in spacing:
        report.expect(8 - 1e-6 <= s <= 16 + 1e-6, "%s: camera markers %.1f bars apart" % (name, s))

    midi_s = midi.end_tick() * midi.ms_per_tick() / 1000
    mp3_path = os.path.join(ASSETS, "songs", slug + ".mp3")
    mp3_s = None
    if report.expect(os.path.exists(mp3_path), "%s: no MP3" % name):
        mp3_s = mp3_seconds(open(mp3_path, "rb").read())
        report.expect(abs(mp3_s - midi_s) <= 0.15, "%s: MP3 lasts %.2f s, the MIDI file %.2f s" % (name, mp3_s, midi_s))
        if audio:
            ratio = onset_ratio(mp3_path, landings)
            report.expect(ratio >= 1.2, "%s: landings do not stand out in the recording (%.2f)" % (name, ratio))
    png = os.path.join(ASSETS, "songs", slug + ".png")
    if report.expect(os.path.exists(png), "%s: no cover picture" % name):
        head = open(png, "rb").read(24)
        report.expect(head[:8] == b"\x89PNG\r\n\x1a\n" and struct.unpack(">II", head[16:24]) == (256, 256),
                      "%s: cover is not a 256x256 PNG" % name)
    return {"slug": slug, "bpm": bpm, "length": length_s, "landings": len(landings), "holds": holds,
            "cameras": len(cameras), "mp3": mp3_s, "midi": midi_s}


def onset_ratio(mp3_path, landings):
    """Median loudness rise at the landings over the 90th percentile of the rise between them."""
    if not shutil.which("lame"):
        return float("inf")
    with warnings.catch_warnings():
        warnings.simplefilter("ignore", DeprecationWarning)
        import audioop
    with tempfile.TemporaryDirectory() as tmp:
        wav = os.path.join(tmp, "x.wav")
        subprocess.run(["lame", "--quiet", "--decode", mp3_path, wav], check=True)
        with wave.open(wav, "rb") as src:
            rate, width, channels = src.getframerate(), src.getsampwidth(), src.getnchannels()
            pcm = src.readframes(src.getnframes())
    if channels == 2:
        pcm = audioop.tomono(pcm, width, 0.5, 0.5)
    step = rate // 100
    energy = [audioop.rms(pcm[i * width:(i + step) * width], width) for i in range(0, len(pcm) // width - step, step)]
    rise = [max(0, energy[i + 1] - energy[i - 1]) for i in range(1, len(energy) - 1)]
    at = set()
    for t in landings[1:]:
        k = int(round(t / 10))
        if 1 <= k < len(rise):
            at.add(max(range(k - 1, min(k + 2, len(rise))), key=lambda j: rise[j]))
    near = set()
    for a in at:
        near.update(range(a - 3, a + 4))
    others = sorted(rise[i] for i in range(len(rise)) if i not in near)
    inside = [rise[i] for i in at]
    base = others[int(len(others) * 0.9)] or 1
    return statistics.median(inside) / base


def check_catalogue(report, slugs):
    def load(name):
        with open(os.path.join(ASSETS, "Data", name), encoding="utf-8") as src:
            return json.load(src)

    def check_record(where, record, keys):
        for key in keys:
            report.expect(key in record, "%s: no %s" % (where, key))
        for key in ("Image", "Data", "Background"):
            address = record.get(key, "")
            report.expect("://" not in address and not address.startswith("/"), "%s: %s is not relative" % (where, key))
            report.expect(os.path.exists(os.path.join(ASSETS, address)), "%s: %s %s missing" % (where, key, address))
        report.expect(0 <= int(record.get("indexColor", 0)) <= 4, "%s: indexColor outside 0-4" % where)
        report.expect(str(record.get("isReward")) in ("0", "1"), "%s: isReward not 0 or 1" % where)

    songs = load("data")
    report.expect(list(songs)[:2] == ["isLoad", "date"] and "data" in songs, "data: not a catalogue object")
    ids = [str(r.get("IdMusic")) for r in songs.get("data", [])]
    report.expect(len(ids) == len(set(ids)), "data: IdMusic repeats")
    used = set()
    for record in songs.get("data", []):
        check_record("data " + str(record.get("IdMusic")), record, SONG_KEYS)
        used.add(os.path.basename(record.get("Data", "")).rsplit(".", 1)[0])
    report.expect(used == set(slugs), "data: lists %s, songs are %s" % (sorted(used), sorted(slugs)))
    levels = [int(r["Level"]) for r in songs["data"]]
    report.expect(levels == sorted(levels), "data: levels out of order")

    adventure = load("dataadventure")
    levels = adventure.get("data", [])
    report.expect(len(levels) == 25, "dataadventure: %d levels, not 25" % len(levels))
    ids = [str(r.get("IdMusic")) for r in levels]
    report.expect(len(ids) == len(set(ids)), "dataadventure: IdMusic repeats")
    report.expect(not set(ids) & {str(r.get("IdMusic")) for r in songs["data"]}, "dataadventure: ids shared with data")
    for k, record in enumerate(levels, start=1):
        where = "dataadventure level %d" % k
        check_record(where, record, ADVENTURE_KEYS)
        report.expect(record.get("LevelAdventure") == k, where + ": wrong LevelAdventure")
        report.expect(record.get("Pack") == (k - 1) // 10 + 1, where + ": wrong Pack")
        report.expect(record.get("isAdventure") is True, where + ": isAdventure not true")
        report.expect((record.get("isLevelLast") is True) == (k == len(levels)), where + ": isLevelLast wrong")


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--audio", action="store_true", help="also check that landings are heard (decodes with lame)")
    args = parser.parse_args()
    report = Report()
    song_dir = os.path.join(ASSETS, "songs")
    slugs = sorted(f[:-4] for f in os.listdir(song_dir) if f.endswith(".mid"))
    report.expect(len(slugs) >= 6, "only %d songs" % len(slugs))
    total_mp3 = 0
    print("%-18s %4s %7s %8s %6s %7s %8s" % ("song", "bpm", "length", "landings", "holds", "camera", "mp3"))
    for slug in slugs:
        row = check_song(slug, report, args.audio)
        mp3 = os.path.join(song_dir, slug + ".mp3")
        total_mp3 += os.path.getsize(mp3) if os.path.exists(mp3) else 0
        print("%-18s %4d %6.1fs %8d %6d %7d %7.2fs" % (slug, row["bpm"], row["length"], row["landings"], row["holds"],
                                                      row["cameras"], row["mp3"] or 0))
    report.expect(total_mp3 <= 15 * 1024 * 1024, "MP3 files take %.1f MB" % (total_mp3 / 1048576))
    check_catalogue(report, slugs)
    print("MP3 total %.1f MB" % (total_mp3 / 1048576))
    for failure in report.failures:
        print("FAIL " + failure)
    print("ok" if not report.failures else "%d problems" % len(report.failures))
    return 0 if not report.failures else 1


if __name__ == "__main__":
    sys.exit(main())
