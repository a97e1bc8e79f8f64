"""The demo songs: keys, tempos, feels, forms, chords and landing figures.

Landing figures are lists of gaps in beats that fill one or two bars from a bar line. Every gap
must be either a tap gap (0.30 s to 0.80 s) or a hold gap (1.20 s or more, at most 4 beats); the
arranger refuses figures that break this at the song's tempo.
"""

from compose import Section, Song

# General MIDI programs used below
FLUTE, PAN_FLUTE, VIOLIN, ALTO_SAX, TRUMPET, CALLIOPE_LEAD = 73, 75, 40, 65, 56, 82
PIANO, EPIANO, EPIANO2, NYLON, CLEAN_GUITAR, POLYSYNTH = 0, 4, 5, 24, 27, 90
STRINGS, SLOW_STRINGS, WARM_PAD = 48, 49, 89
FINGER_BASS, PICK_BASS, ACOUSTIC_BASS, SYNTH_BASS = 33, 34, 32, 38


def morning_lanterns():
    loop = ["I", "V", "vi", "IV"]
    return Song(
        slug="morning-lanterns", name="Morning Lanterns", id="1", level=1, theme=0, seed=1101,
        bpm=100, key=0, mode="major", meter=4, feel="pop",
        programs={"lead": FLUTE, "chords": EPIANO, "pad": STRINGS, "bass": FINGER_BASS},
        lead_tonic=72, lead_range=(-2, 8), chord_range=(55, 67), bass_center=40,
        final_chord="I",
        sections=[
            Section("intro", 4, loop, "intro", 0, "A"),
            Section("verse", 8, loop, "verse", 1, "AABA"),
            Section("chorus", 8, ["IV", "V", "iii", "vi", "IV", "V", "I", "I"], "chorus", 2, "ABAC"),
            Section("verse", 8, loop, "verse", 1, "AABA"),
            Section("chorus", 8, ["IV", "V", "iii", "vi", "IV", "V", "I", "I"], "chorus", 2, "ABAC"),
            Section("bridge", 8, ["vi", "IV", "I", "V"], "bridge", 1, "ABAB"),
            Section("chorus", 8, ["IV", "V", "iii", "vi", "IV", "V", "I", "I"], "chorus", 2, "ABAC"),
        ],
        rhythms={
            "intro": [[1, 1, 1, 1, 4], [1, 1, 2, 1, 1, 2], [1, 1, 2], [2, 2]],
            "verse": [[1, 1, 1, 1, 1, 1, 2], [1, 0.5, 0.5, 1, 1, 4], [2, 1, 1, 1, 1, 2],
                      [1, 1, 1, 0.5, 0.5, 2, 2]],
            "chorus": [[1, 1, 1, 1, 1, 1, 1, 1], [0.5, 0.5, 1, 1, 1, 1, 1, 2],
                       [1, 1, 0.5, 0.5, 1, 1, 1, 1, 1], [1, 1, 1, 1, 1, 1, 2]],
            "bridge": [[2, 2, 4], [3, 1, 4], [1, 1, 2, 4]],
        },
        shape="circle", colors=((255, 196, 120), (214, 92, 128)),
    )


def copper_road():
    return Song(
        slug="copper-road", name="Copper Road", id="2", level=1, theme=2, seed=2202,
        bpm=92, key=7, mode="major", meter=4, feel="swing",
        programs={"lead": ALTO_SAX, "chords": PIANO, "pad": None, "bass": ACOUSTIC_BASS},
        lead_tonic=67, lead_range=(-3, 8), chord_range=(50, 62), bass_center=40,
        final_chord="Imaj7",
        sections=[
            Section("intro", 4, ["I", "vi7", "ii7", "V7"], "intro", 0, "A"),
            Section("verse", 8, ["Imaj7", "vi7", "ii7", "V7"], "verse", 1, "AABA"),
            Section("chorus", 8, ["IVmaj7", "iii7", "ii7", "V7", "IVmaj7", "iii7", "ii7|V7", "I"], "chorus", 2, "ABAC"),
            Section("verse", 8, ["Imaj7", "vi7", "ii7", "V7"], "verse", 1, "AABA"),
            Section("bridge", 8, ["vi7", "II7", "ii7", "V7"], "bridge", 1, "ABAB"),
            Section("chorus", 8, ["IVmaj7", "iii7", "ii7", "V7", "IVmaj7", "iii7", "ii7|V7", "I"], "chorus", 2, "ABAC"),
        ],
        rhythms={
            "intro": [[1, 1, 2, 1, 1, 2], [2, 2, 4], [1, 1, 2], [2, 2]],
            "verse": [[1, 1, 1, 1, 2, 2], [1, 1, 2, 1, 1, 2], [2, 1, 1, 4], [3, 1, 1, 1, 2]],
            "chorus": [[1, 1, 1, 1, 1, 1, 2], [1, 1, 1, 1, 1, 1, 1, 1], [1, 1, 2, 1, 1, 1, 1],
                       [2, 1, 1, 1, 1, 2]],
            "bridge": [[4, 4], [3, 1, 4], [2, 2, 4]],
        },
        shape="diamond", colors=((238, 160, 92), (92, 52, 40)),
    )


def paper_kites():
    verse = ["I", "vi", "IV", "V", "I", "vi", "ii", "V"]
    chorus = ["IV", "V", "iii", "vi", "ii", "V", "I", "I"]
    return Song(
        slug="paper-kites", name="Paper Kites", id="3", level=2, theme=1, seed=3303,
        bpm=138, key=5, mode="major", meter=3, feel="waltz",
        programs={"lead": VIOLIN, "chords": NYLON, "pad": SLOW_STRINGS, "bass": ACOUSTIC_BASS},
        lead_tonic=65, lead_range=(2, 11), chord_range=(55, 67), bass_center=41,
        final_chord="I",
        sections=[
            Section("intro", 4, ["I", "IV", "I", "V"], "intro", 0, "A"),
            Section("verse", 16, verse, "verse", 1, "AABACCDA"),
            Section("chorus", 16, chorus, "chorus", 2, "ABABCDCE"),
            Section("verse", 16, verse, "verse", 1, "AABACCDA"),
            Section("chorus", 16, chorus, "chorus", 2, "ABABCDCE"),
        ],
        rhythms={
            "intro": [[1, 1, 1, 3], [3, 3], [3], [1, 1, 1]],
            "verse": [[1, 1, 1, 3], [1.5, 1.5, 1, 1, 1], [1, 1, 4], [3, 1, 1, 1], [1, 1, 1, 1.5, 1.5]],
            "chorus": [[1, 1, 1, 1, 1, 1], [1.5, 1.5, 1.5, 1.5], [1, 1, 1, 3], [1, 1, 1, 1.5, 1.5],
                       [1.5, 1.5, 3]],
        },
        shape="kite", colors=((150, 214, 255), (70, 96, 196)),
    )


def neon_tide():
    loop = ["i", "VI", "III", "VII"]
    chorus = ["VI", "VII", "i", "i", "VI", "VII", "III", "V"]
    return Song(
        slug="neon-tide", name="Neon Tide", id="4", level=2, theme=3, seed=4404,
        bpm=128, key=9, mode="minor", meter=4, feel="four",
        programs={"lead": CALLIOPE_LEAD, "chords": POLYSYNTH, "pad": WARM_PAD, "bass": SYNTH_BASS},
        lead_tonic=69, lead_range=(-2, 7), chord_range=(52, 64), bass_center=38,
        final_chord="i",
        sections=[
            Section("intro", 4, loop, "intro", 0, "A"),
            Section("verse", 8, loop, "verse", 1, "AABA"),
            Section("build", 8, ["iv", "VI", "III", "V"], "build", 1, "ABAB"),
            Section("chorus", 8, chorus, "chorus", 2, "ABAC"),
            Section("break", 8, ["VI", "VII", "i", "i"], "break", 0, "ABAB"),
            Section("chorus", 8, chorus, "chorus", 2, "ABAC"),
            Section("chorus", 8, chorus, "chorus", 2, "ABAC"),
        ],
        rhythms={
            "intro": [[1, 1, 1, 1, 4], [1.5, 1.5, 1, 4], [1, 1, 1, 1], [4]],
            "verse": [[1, 1, 1, 1, 1, 3], [1.5, 1.5, 1, 4], [1, 1, 1.5, 1.5, 3], [1.5, 1.5, 1, 1, 1, 1, 1]],
            "build": [[1, 1, 1, 1, 1, 1, 1, 1], [1.5, 1.5, 1, 1.5, 1.5, 1]],
            "chorus": [[1.5, 1.5, 1, 1, 1, 1, 1], [1, 1, 1, 1, 1.5, 1.5, 1], [1.5, 1.5, 1, 1.5, 1.5, 1],
                       [1, 1, 1, 1, 1, 3]],
            "break": [[4, 4], [3, 1, 4], [1.5, 1.5, 1, 4]],
        },
        shape="waves", colors=((64, 232, 214), (40, 28, 110)),
    )


def skyline_sprint():
    return Song(
        slug="skyline-sprint", name="Skyline Sprint", id="5", level=3, theme=4, seed=5505,
        bpm=160, key=4, mode="minor", meter=4, feel="rock",
        programs={"lead": TRUMPET, "chords": CLEAN_GUITAR, "pad": STRINGS, "bass": PICK_BASS},
        lead_tonic=64, lead_range=(0, 10), chord_range=(52, 64), bass_center=40,
        final_chord="i",
        sections=[
            Section("intro", 4, ["i", "VII", "VI", "VII"], "intro", 0, "A"),
            Section("verse", 8, ["i", "i", "VI", "VI", "III", "III", "VII", "VII"], "verse", 1, "AABA"),
            Section("chorus", 8, ["VI", "VII", "i", "i", "VI", "VII", "V", "V"], "chorus", 2, "ABAC"),
            Section("verse", 8, ["i", "i", "VI", "VI", "III", "III", "VII", "VII"], "verse", 1, "AABA"),
            Section("chorus", 8, ["VI", "VII", "i", "i", "VI", "VII", "V", "V"], "chorus", 2, "ABAC"),
            Section("bridge", 8, ["iv", "iv", "i", "i", "VI", "VI", "V", "V"], "bridge", 1, "ABAB"),
            Section("chorus", 8, ["VI", "VII", "i", "i", "VI", "VII", "V", "V"], "chorus", 2, "ABAC"),
            Section("chorus", 8, ["VI", "VII", "i", "i", "VI", "VII", "V", "V"], "chorus", 2, "ABAC"),
        ],
        rhythms={
            "intro": [[1, 1, 2, 4], [2, 2, 4], [1, 1, 2], [2, 2]],
            "verse": [[1, 1, 1, 1, 2, 2], [1.5, 1.5, 1, 4], [2, 2, 1, 1, 2], [1, 1, 2, 4]],
            "chorus": [[1, 1, 1, 1, 1, 1, 2], [1.5, 1.5, 1, 1.5, 1.5, 1], [1, 1, 1, 1, 2, 2],
                       [2, 1, 1, 1, 1, 1, 1]],
            "bridge": [[4, 4], [2, 2, 4], [1.5, 1.5, 1, 4]],
        },
        shape="triangle", colors=((255, 122, 86), (58, 36, 92)),
    )


def ember_steps():
    return Song(
        slug="ember-steps", name="Ember Steps", id="6", level=3, theme=2, seed=6606,
        bpm=174, key=2, mode="minor", meter=4, feel="halftime",
        programs={"lead": PAN_FLUTE, "chords": EPIANO2, "pad": WARM_PAD, "bass": SYNTH_BASS},
        lead_tonic=74, lead_range=(-3, 6), chord_range=(57, 69), bass_center=38,
        final_chord="i",
        sections=[
            Section("intro", 4, ["i", "VI", "III", "VII"], "intro", 0, "A"),
            Section("verse", 8, ["i", "i", "VI", "VI", "iv", "iv", "V", "V"], "verse", 1, "AABA"),
            Section("chorus", 8, ["III", "VII", "i", "VI", "III", "VII", "iv", "V"], "chorus", 2, "ABAC"),
            Section("verse", 8, ["i", "i", "VI", "VI", "iv", "iv", "V", "V"], "verse", 1, "AABA"),
            Section("chorus", 8, ["III", "VII", "i", "VI", "III", "VII", "iv", "V"], "chorus", 2, "ABAC"),
            Section("bridge", 8, ["VI", "VI", "VII", "VII", "i", "i", "V", "V"], "bridge", 1, "ABAB"),
            Section("chorus", 8, ["III", "VII", "i", "VI", "III", "VII", "iv", "V"], "chorus", 2, "ABAC"),
            Section("chorus", 8, ["III", "VII", "i", "VI", "III", "VII", "iv", "V"], "chorus", 2, "ABAC"),
        ],
        rhythms={
            "intro": [[2, 2, 4], [1, 1, 2, 4], [2, 2], [1, 1, 2]],
            "verse": [[1, 1, 2, 1, 1, 2], [1.5, 1.5, 1, 4], [2, 1, 1, 2, 2], [1, 1, 1, 1, 4]],
            "chorus": [[1.5, 1.5, 1, 1.5, 1.5, 1], [1, 1, 1, 1, 1, 1, 2], [1.5, 1.5, 1, 1, 1, 2],
                       [2, 2, 1, 1, 1, 1]],
            "bridge": [[4, 4], [2, 2, 4], [1, 1, 2, 4]],
        },
        shape="flame", colors=((255, 176, 64), (150, 30, 40)),
    )


SONGS = [morning_lanterns, copper_road, paper_kites, neon_tide, skyline_sprint, ember_steps]
