#!/usr/bin/env python3
"""Charts every test song of a folder made by make_test_songs.py and prints how well it went.

  python3 tools/charting/measure.py SONGDIR [--build BUILD] [--no-play]

Per song: the detected tempo against the true one (within 2 %, or its double or half), the beat
F-measure of the landing markers within +/-70 ms, the share of landings on a true beat,
check-chart's verdict, and a headless autoplay run of the chart with its MP3 (stars, landings on
the beat). The F-measure counts the true beats the course can hold: from the lead-in (2.4 s) to the
last audible beat, pauses left out, at the metrical level the chart lands on: every beat, or every
other beat when the course lands on every other beat of a fast song (as the tempo may be double
or half); then a landing on any true beat counts and half the true beats are expected, so the
course may change sides after a break.
"""

import json
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))
TOLERANCE = 0.070
LEAD_IN = 2.4


def run(cmd, **kw):
    return subprocess.run(cmd, capture_output=True, text=True, **kw)


def f_measure(landings, truth, expected=None):
    """expected: how many of the true beats the landings should hit (all of them by default)."""
    if not landings or not truth:
        return 0.0, 0.0, 0.0
    used = set()
    hits = 0
    j = 0
    for t in landings:
        while j < len(truth) and truth[j] < t - TOLERANCE:
            j += 1
        k = j
        while k < len(truth) and truth[k] <= t + TOLERANCE:
            if k not in used:
                used.add(k)
                hits += 1
                break
            k += 1
    precision = hits / len(landings)
    recall = min(1.0, hits / (expected or len(truth)))
    f = 0 if hits == 0 else 2 * precision * recall / (precision + recall)
    return f, precision, recall


def on_beat(landings, beats):
    return sum(1 for t in landings if any(abs(t - b) <= TOLERANCE for b in beats)) / max(1, len(landings))


def main():
    args = sys.argv[1:]
    if not args:
        sys.exit(__doc__)
    songs = args[0]
    build = args[args.index("--build") + 1] if "--build" in args else os.path.join(ROOT, "build")
    play = "--no-play" not in args
    tool = os.path.join(build, "bin", "tambrel-tool")
    game = os.path.join(build, "bin", "tambrel")
    charts = os.path.join(songs, "charts")
    os.makedirs(charts, exist_ok=True)
    rows = []
    for name in sorted(f[:-5] for f in os.listdir(songs) if f.endswith(".json")):
        facts = json.load(open(os.path.join(songs, name + ".json")))
        mp3 = os.path.join(songs, name + ".mp3")
        made = run([tool, "make-chart", mp3, "--out", charts])
        if made.returncode != 0:
            rows.append((name, facts, None, made.stderr.strip().splitlines()[-1]))
            continue
        report = json.loads(made.stdout)
        mid = report["chart"]
        chart = json.loads(run([tool, "chart", mid]).stdout)
        landings = [b["CurrentTime"] / 1000 for b in chart["Beats"][1:]
                    if any(n["Number"] == 45 for n in b["Notes"])]
        beats = facts["beats"]
        audible = [b for b, a in zip(beats, facts["audible"]) if a]
        last = max(audible)
        span = [b for b in audible if LEAD_IN - TOLERANCE <= b <= last]
        true_bpm = 60 * (len(beats) - 1) / (beats[-1] - beats[0])
        ratio = report["tempo"] / true_bpm
        tempo_ok = any(abs(ratio - m) <= 0.02 * m for m in (1, 2, 0.5))
        levels = {"1": (span, len(span))}
        if len(landings) > 1:
            gaps = sorted(b - a for a, b in zip(landings, landings[1:]))
            if gaps[len(gaps) // 2] > 1.5 * 60 / true_bpm:
                levels["1/2"] = (span, len(span) / 2)
        best = max(((f_measure(landings, *v), k) for k, v in levels.items()), key=lambda x: x[0][0])
        (f, p, r), level = best
        check = json.loads(run([tool, "check-chart", mid]).stdout)
        result = {"tempo": report["tempo"], "true": true_bpm, "tempoOk": tempo_ok, "f": f, "level": level,
                  "onBeat": on_beat(landings, audible), "playable": check["Playable"], "report": report}
        if play:
            result["play"] = autoplay(game, songs, name, mid)
        rows.append((name, facts, result, None))

    print("| song | BPM | feel | tempo found | tempo ok | F (±70 ms) | level | landings on a beat | landings | holds |"
          " camera | confidence | check-chart | autoplay |")
    print("|" + " --- |" * 14)
    for name, facts, r, error in rows:
        feel = ", ".join(x for x, on in (("swing", facts["swing"]), ("drift ±2 %", facts["drift"]),
                                          ("intro %d bars" % facts["introBars"], facts["introBars"]),
                                          ("pause %d bars" % facts["pauseBars"], facts["pauseBars"]),
                                          ("%d/4" % facts["meter"], facts["meter"] != 4)) if on) or "steady"
        if error:
            print("| %s | %d | %s | %s |" % (name, facts["bpm"], feel, error) + " |" * 10)
            continue
        rep = r["report"]
        play = r.get("play")
        play_text = "-" if play is None else ("%s, %d stars, %d/%d on beat" % (
            "completed" if play.get("completed") else "NOT completed", play.get("stars", 0), play.get("onBeat", 0),
            play.get("landings", 0)))
        print("| %s | %d | %s | %.1f | %s | %.3f | %s | %.3f | %d | %d | %d | %.2f | %s | %s |" % (
            name, facts["bpm"], feel, r["tempo"], "yes" if r["tempoOk"] else "NO", r["f"], r["level"], r["onBeat"],
            rep["landings"], rep["holds"], rep["cameraMarkers"], rep["confidence"],
            "playable" if r["playable"] else "NOT playable", play_text))


def autoplay(game, songs, name, mid):
    with tempfile.TemporaryDirectory() as tmp:
        record = {"IdMusic": "t-" + name, "Name": name, "Songer": "test", "Image": "",
                  "Data": os.path.relpath(mid, songs), "Background": name + ".mp3", "Level": "1",
                  "StarRequired": "0", "isReward": "0", "indexColor": "0"}
        with open(os.path.join(tmp, "record.json"), "w") as f:
            json.dump(record, f)
        with open(os.path.join(tmp, "config.json"), "w") as f:
            json.dump({"MediaBaseUrl": "file://" + os.path.abspath(songs) + "/"}, f)
        report = os.path.join(tmp, "report.json")
        run([game, "--headless", "--autoplay", "--config", os.path.join(tmp, "config.json"), "--song-record",
             os.path.join(tmp, "record.json"), "--report", report, "--data-dir", os.path.join(tmp, "data")],
            timeout=600)
        try:
            return json.load(open(report))
        except (OSError, ValueError):
            return {}


if __name__ == "__main__":
    main()
