#!/usr/bin/env python3
"""Composes the demo songs and writes the game's song assets.

For every song of songbook.py it writes, under assets/songs/:
  <slug>.mid  the chart: music tracks plus the marker track (key 45 landings, key 39 camera)
  <slug>.mp3  the same music rendered without the marker track
  <slug>.png  the cover picture
and the two shipped catalogues assets/Data/data and assets/Data/dataadventure.

  python3 tools/songs/generate.py              everything (needs fluidsynth, a GM soundfont, lame)
  python3 tools/songs/generate.py --no-audio   charts, covers and catalogues only
  python3 tools/songs/generate.py --only neon-tide
"""

import argparse
import json
import os
import shutil
import subprocess
import sys
import tempfile
import warnings
import wave

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import compose  # noqa: E402
import cover  # noqa: E402
import songbook  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(HERE))
ASSETS = os.path.join(ROOT, "assets")
SONG_DIR = os.path.join(ASSETS, "songs")
DATA_DIR = os.path.join(ASSETS, "Data")

SONGER = "Tambrel Studio"
CATALOGUE_DATE = "2025-06-01 12:00:00"
STAR_REQUIRED = {1: 0, 2: 3, 3: 6}
ADVENTURE_LEVELS = 25
PACK_SIZE = 10
# adventure order: songs by index into songbook.SONGS, gently harder through the packs
ADVENTURE_ORDER = [0, 1, 0, 2, 1, 3, 0, 2, 4, 1,
                   3, 2, 5, 0, 4, 1, 3, 5, 2, 4,
                   5, 3, 4, 2, 5]

SOUNDFONTS = ["/usr/share/sounds/sf2/FluidR3_GM.sf2", "/usr/share/sounds/sf2/default-GM.sf2"]
SAMPLE_RATE = 44100
MP3_KBPS = 96
TAIL_FADE_S = 0.8


def media_paths(slug):
    # addresses relative to the media base URL (which ends in "/api/"); the same text also
    # resolves against a file:// base that points at the assets folder
    return {"Image": "songs/%s.png" % slug, "Data": "songs/%s.mid" % slug, "Background": "songs/%s.mp3" % slug}


def song_record(song):
    record = {"IdMusic": song.id, "Name": song.name, "Songer": SONGER}
    record.update(media_paths(song.slug))
    record.update({
        "Level": str(song.level),
        "StarRequired": str(STAR_REQUIRED[song.level]),
        "isReward": "0",
        "indexColor": str(song.theme),
    })
    return record


def adventure_records(songs):
    records = []
    for k, index in enumerate(ADVENTURE_ORDER, start=1):
        song = songs[index]
        pack = (k - 1) // PACK_SIZE + 1
        record = {"IdMusic": str(100 + k), "Name": song.name, "Songer": SONGER}
        record.update(media_paths(song.slug))
        record.update({
            "Level": str(pack),
            "StarRequired": "0",
            "isReward": "0",
            "indexColor": str((song.theme + k) % 5),
            "LevelAdventure": k,
            "Pack": pack,
            "isAdventure": True,
        })
        if k == len(ADVENTURE_ORDER):
            record["isLevelLast"] = True
        records.append(record)
    assert len(records) == ADVENTURE_LEVELS
    return records


def write_catalogue(path, records):
    catalogue = {"isLoad": False, "date": CATALOGUE_DATE, "data": records}
    with open(path, "w", encoding="utf-8") as out:
        json.dump(catalogue, out, indent=1, ensure_ascii=False)
        out.write("\n")


# ---- audio -------------------------------------------------------------------------------
def soundfont():
    for path in SOUNDFONTS:
        if os.path.exists(path):
            return path
    sys.exit("no General MIDI soundfont found (apt-get install fluid-soundfont-gm)")


def render_mp3(render_mid, mp3_path, seconds, title):
    for tool in ("fluidsynth", "lame"):
        if not shutil.which(tool):
            sys.exit("%s is missing (apt-get install fluidsynth fluid-soundfont-gm lame)" % tool)
    with warnings.catch_warnings():
        warnings.simplefilter("ignore", DeprecationWarning)
        import audioop
    with tempfile.TemporaryDirectory() as tmp:
        stereo = os.path.join(tmp, "stereo.wav")
        mono = os.path.join(tmp, "mono.wav")
        subprocess.run(
            ["fluidsynth", "-ni", "-q", "-g", "0.6", "-r", str(SAMPLE_RATE), "-F", stereo, soundfont(), render_mid],
            check=True, stdout=subprocess.DEVNULL)
        with wave.open(stereo, "rb") as src:
            assert src.getnchannels() == 2 and src.getsampwidth() == 2
            frames = src.readframes(src.getnframes())
            rate = src.getframerate()
        pcm = audioop.tomono(frames, 2, 0.5, 0.5)
        want = int(round(seconds * rate))
        pcm = pcm[: want * 2].ljust(want * 2, b"\x00")
        onset = first_onset(pcm, rate)
        # fade the tail so the file ends in silence
        fade = int(TAIL_FADE_S * rate)
        head, tail = pcm[: (want - fade) * 2], pcm[(want - fade) * 2:]
        step = 441
        faded = bytearray()
        for i in range(0, len(tail), step * 2):
            factor = 1.0 - (i / 2) / fade
            faded += audioop.mul(tail[i: i + step * 2], 2, max(0.0, factor))
        pcm = head + bytes(faded)
        peak = audioop.max(pcm, 2) or 1
        pcm = audioop.mul(pcm, 2, min(4.0, 0.89 * 32767 / peak))
        with wave.open(mono, "wb") as dst:
            dst.setnchannels(1)
            dst.setsampwidth(2)
            dst.setframerate(rate)
            dst.writeframes(pcm)
        subprocess.run(
            ["lame", "--quiet", "-m", "m", "-b", str(MP3_KBPS), "-q", "2", "--tt", title, "--ta", SONGER,
             mono, mp3_path], check=True)
    return onset


def first_onset(pcm, rate):
    """Seconds until the rendered audio first gets loud: the downbeat at 0 should sound at once."""
    with warnings.catch_warnings():
        warnings.simplefilter("ignore", DeprecationWarning)
        import audioop
    block = rate // 1000
    for i in range(0, min(len(pcm) // 2, rate), block):
        if audioop.max(pcm[i * 2: (i + block) * 2], 2) > 1500:
            return i / rate
    return None


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--no-audio", action="store_true", help="skip rendering the MP3 files")
    parser.add_argument("--only", help="slug of the one song to write (catalogues are written anyway)")
    args = parser.parse_args()

    os.makedirs(SONG_DIR, exist_ok=True)
    os.makedirs(DATA_DIR, exist_ok=True)
    songs = [make() for make in songbook.SONGS]
    print("%-18s %4s %7s %8s %6s %7s" % ("song", "bpm", "length", "landings", "holds", "camera"))
    for song in songs:
        if args.only and song.slug != args.only:
            continue
        arrangement = compose.Arrangement(song).build()
        chart = os.path.join(SONG_DIR, song.slug + ".mid")
        with tempfile.TemporaryDirectory() as tmp:
            render_mid = os.path.join(tmp, song.slug + ".render.mid")
            arrangement.write(chart, render_mid)
            info = arrangement.summary()
            note = ""
            if not args.no_audio:
                onset = render_mp3(render_mid, os.path.join(SONG_DIR, song.slug + ".mp3"), info["length_s"], song.name)
                note = "  (audio onset %.3f s)" % onset if onset is not None else "  (no onset found)"
        cover.write_png(os.path.join(SONG_DIR, song.slug + ".png"), song.shape, *song.colors)
        print("%-18s %4d %6.1fs %8d %6d %7d%s" % (song.slug, song.bpm, info["last_landing_s"], info["landings"],
                                                  info["holds"], info["cameras"], note))
    write_catalogue(os.path.join(DATA_DIR, "data"), [song_record(s) for s in songs])
    write_catalogue(os.path.join(DATA_DIR, "dataadventure"), adventure_records(songs))


if __name__ == "__main__":
    main()
