"""Arranger for the demo songs: chords, melody, bass, drums and the course markers.

A song is a list of sections with a chord progression. The landing points of the course are laid
first, as two-bar rhythm figures; the lead melody then sounds a note at every landing point and
holds it until the next one, so each hop lands on a melody note and every hold tile is a held
note. Bass, chords, pad and drums are arranged around that from the chords and the song's feel.
"""

import math
import random
import re

import smf

TPQ = 480
KEY_LANDING = 45
KEY_CAMERA = 39
RESERVED_KEYS = (KEY_LANDING, KEY_CAMERA)

# Gap rules shared by every demo song (seconds): a single hold threshold must work for all of
# them, because the game compares a tile's length in world units with one scene value.
MIN_GAP_S = 0.30
MAX_TAP_GAP_S = 0.80
HOLD_THRESHOLD_S = 1.00
MIN_HOLD_GAP_S = 1.20
FIRST_LANDING_AFTER_S = 2.00  # taps are accepted 1.5 s after the start

SCALES = {"major": [0, 2, 4, 5, 7, 9, 11], "minor": [0, 2, 3, 5, 7, 8, 10]}
ROMAN = {"I": 0, "II": 1, "III": 2, "IV": 3, "V": 4, "VI": 5, "VII": 6}
MAJOR_SHARPS = {0: 0, 7: 1, 2: 2, 9: 3, 4: 4, 11: 5, 6: 6, 5: -1, 10: -2, 3: -3, 8: -4, 1: -5}

DRUM_CHANNEL = 9
KICK, SIDE_STICK, SNARE, ELECTRIC_SNARE = 36, 37, 38, 40
HAT_CLOSED, HAT_PEDAL, HAT_OPEN = 42, 44, 46
CRASH, RIDE, TAMBOURINE, SHAKER = 49, 51, 54, 70
TOMS = (50, 48, 47, 43, 41)  # high to low; the low tom on key 45 is never used


class Chord:
    def __init__(self, symbol, key, mode):
        flat = symbol.startswith("b")
        body = symbol[1:] if flat else symbol
        match = re.match(r"([ivIV]+)(.*)$", body)
        if not match:
            raise ValueError("bad chord symbol " + symbol)
        numeral, suffix = match.groups()
        degree = ROMAN[numeral.upper()]
        self.symbol = symbol
        self.root = (key + SCALES[mode][degree] - (1 if flat else 0)) % 12
        if suffix.startswith("dim"):
            intervals = [0, 3, 6]
        elif numeral.islower():
            intervals = [0, 3, 7]
        else:
            intervals = [0, 4, 7]
        if "maj7" in suffix:
            intervals.append(11)
        elif "7" in suffix:
            intervals.append(10)
        if "sus4" in suffix:
            intervals[1] = 5
        self.intervals = intervals
        self.pcs = [(self.root + i) % 12 for i in intervals]

    @property
    def fifth(self):
        return (self.root + self.intervals[2]) % 12

    @property
    def third(self):
        return (self.root + self.intervals[1]) % 12


def safe_key(pitch):
    """Keeps music off the two marker keys by moving such a note an octave up."""
    while pitch in RESERVED_KEYS:
        pitch += 12
    return pitch


class Section:
    def __init__(self, name, bars, prog, rhythm, energy, form=None, camera_every=8):
        self.name = name
        self.bars = bars
        self.prog = prog  # chord symbols, one entry per bar ("I|V" splits a bar), repeated
        self.rhythm = rhythm  # name of the landing-figure pool
        self.energy = energy  # 0 quiet, 1 steady, 2 full
        self.form = form  # phrase letters, one per two bars, e.g. "AABA"
        self.camera_every = camera_every


class Song:
    def __init__(self, **kw):
        self.__dict__.update(kw)

    @property
    def beat_s(self):
        return (60000000 // self.bpm) / 1e6

    def seconds(self, tick):
        return tick / TPQ * self.beat_s


class Arrangement:
    """Builds every track of one song."""

    def __init__(self, song):
        self.song = song
        self.rng = random.Random(song.seed)
        self.bar_ticks = song.meter * TPQ
        self.scale = SCALES[song.mode]
        self.tracks = {}
        self.landings = []  # ticks
        self.cameras = []  # ticks
        self.bars = []  # per bar: dict(section, index_in_section, chords=[(offset, Chord)])
        self.phrases = {}

    # ---- helpers -------------------------------------------------------------------------
    def beat(self, beats):
        return int(round(beats * TPQ))

    def chord_at(self, tick):
        bar = self.bars[min(tick // self.bar_ticks, len(self.bars) - 1)]
        offset = tick - bar["start"]
        current = bar["chords"][0][1]
        for start, chord in bar["chords"]:
            if offset >= start:
                current = chord
        return current

    def allowed_gap(self, beats):
        seconds = beats * self.song.beat_s
        if MIN_GAP_S - 1e-9 <= seconds <= MAX_TAP_GAP_S + 1e-9:
            return True
        return seconds >= MIN_HOLD_GAP_S - 1e-9 and beats <= 4

    # ---- form ----------------------------------------------------------------------------
    def expand(self):
        tick = 0
        for section in self.song.sections:
            for i in range(section.bars):
                symbols = section.prog[i % len(section.prog)].split("|")
                step = self.bar_ticks // len(symbols)
                chords = [(k * step, Chord(s, self.song.key, self.song.mode)) for k, s in enumerate(symbols)]
                self.bars.append({"start": tick, "section": section, "index": i, "chords": chords})
                tick += self.bar_ticks
        self.end_bar_start = tick
        final = Chord(self.song.final_chord, self.song.key, self.song.mode)
        self.bars.append({"start": tick, "section": None, "index": 0, "chords": [(0, final)]})

    # ---- landing figures -----------------------------------------------------------------
    def figures(self, pool, bars):
        options = [f for f in self.song.rhythms[pool] if abs(sum(f) - bars * self.song.meter) < 1e-9]
        if not options:
            raise ValueError("%s: no %d-bar figure in pool %s" % (self.song.slug, bars, pool))
        for figure in options:
            for gap in figure:
                if not self.allowed_gap(gap):
                    raise ValueError("%s: gap of %s beats breaks the gap rules" % (self.song.slug, gap))
        return options

    def lay_landings(self):
        """Returns phrases: (start tick, gaps in beats, letter key, section)."""
        phrases = []
        chosen = {}
        bar = 0
        for number, section in enumerate(self.song.sections):
            first_bar = bar
            bar_end = bar + section.bars
            if number == 0:
                # the song opens on a landing at 0; the next one waits for the first bar line
                # after which taps are accepted
                start = 1
                while self.song.seconds(start * self.bar_ticks) < FIRST_LANDING_AFTER_S:
                    start += 1
                if start >= section.bars:
                    raise ValueError("intro too short")
                bar = start
            letters = section.form or "AB" * section.bars
            k = 0
            while bar < bar_end:
                length = 2 if bar_end - bar >= 2 else 1
                letter = letters[k % len(letters)] if length == 2 else "tail"
                key = (section.name, letter)
                if key not in chosen:
                    # a section that comes back (the second chorus) keeps its rhythm and tune
                    options = self.figures(section.rhythm, length)
                    taken = set(tuple(v) for (name, _l), v in chosen.items() if name == section.name)
                    fresh = [o for o in options if tuple(o) not in taken] or options
                    chosen[key] = self.rng.choice(fresh)
                phrases.append((bar * self.bar_ticks, chosen[key], key, section, bar == first_bar))
                bar += length
                k += 1
        return phrases

    # ---- melody --------------------------------------------------------------------------
    def pitch_of(self, idx):
        return self.song.lead_tonic + 12 * (idx // 7) + self.scale[idx % 7]

    def snap(self, idx, chord, reach=3):
        for d in (0, -1, 1, -2, 2, -3, 3)[: 2 * reach + 1]:
            if (self.pitch_of(idx + d) % 12) in chord.pcs:
                return idx + d
        return idx

    def snap_to(self, idx, chord, pcs):
        best = None
        for d in range(-4, 5):
            if (self.pitch_of(idx + d) % 12) in pcs:
                if best is None or abs(d) < abs(best):
                    best = d
        return idx + (best or 0)

    def clamp(self, idx):
        lo, hi = self.song.lead_range
        while idx > hi:
            idx -= 2
        while idx < lo:
            idx += 2
        return idx

    def is_strong(self, tick, gap_ticks):
        in_bar = tick % self.bar_ticks
        if in_bar == 0 or gap_ticks >= self.beat(2.5):
            return True
        return self.song.meter == 4 and in_bar == 2 * TPQ

    CONTOURS = {
        "arch": lambda p: math.sin(math.pi * p),
        "rise": lambda p: p,
        "fall": lambda p: 1 - p,
        "valley": lambda p: -math.sin(math.pi * p),
        "wave": lambda p: 0.7 * math.sin(2 * math.pi * p),
    }

    def new_phrase(self, onsets, start_idx):
        """Diatonic steps of a fresh phrase: a contour (arch, rise, fall, ...) traced with chord
        tones on the strong notes and scale steps between them, ending on a root or third."""
        rng = self.rng
        lo, hi = self.song.lead_range
        name = rng.choice(sorted(self.CONTOURS))
        contour = self.CONTOURS[name]
        amplitude = rng.choice((3, 4, 5))
        # drift back toward the middle of the range from wherever the last phrase ended
        centre = int(round((start_idx + (lo + hi) / 2) / 2)) + rng.choice((-1, 0, 1))
        offset = {"arch": -amplitude // 2, "rise": -amplitude // 2, "fall": -amplitude // 2,
                  "valley": amplitude // 2, "wave": 0}[name]
        base = centre + offset
        total = onsets[-1][0] + onsets[-1][1] - onsets[0][0]
        out = []
        prev = None
        for i, (tick, gap) in enumerate(onsets):
            chord = self.chord_at(tick)
            p = (tick - onsets[0][0]) / total
            target = max(lo, min(hi, int(round(base + amplitude * contour(p)))))
            strong = self.is_strong(tick, gap) or i == 0
            last = i == len(onsets) - 1
            if last:
                note = self.snap_to(target, chord, [chord.root, chord.third])
            elif strong:
                note = self.snap(target, chord)
            else:
                note = target
            if prev is not None and note == prev and rng.random() < 0.85:
                # move on instead of repeating, toward where the contour is heading
                ahead = contour(min(1.0, p + 0.1)) - contour(p)
                step = 1 if ahead >= 0 else -1
                wanted = [chord.root, chord.third] if last else (chord.pcs if strong else None)
                for d in (step, -step, 2 * step, -2 * step, 3 * step, -3 * step):
                    cand = note + d
                    if lo - 1 <= cand <= hi + 1 and (wanted is None or self.pitch_of(cand) % 12 in wanted):
                        note = cand
                        break
            out.append(note)
            prev = note
        return out

    def restate(self, onsets, motif):
        """The motif again over other chords: moved by the diatonic step that puts most of its
        strong notes on chord tones, the rest nudged onto the nearest one."""
        lo, hi = self.song.lead_range
        strong = [i for i, (t, g) in enumerate(onsets) if i == 0 or self.is_strong(t, g)]

        def fit(shift):
            hits = sum(1 for i in strong if self.pitch_of(motif[i] + shift) % 12 in self.chord_at(onsets[i][0]).pcs)
            inside = all(lo - 1 <= m + shift <= hi + 1 for m in motif)
            return (hits if inside else -1, -abs(shift))

        shift = max((0, 1, -1, 2, -2), key=fit)
        shape = [m + shift for m in motif]
        for i in strong:
            shape[i] = self.snap(shape[i], self.chord_at(onsets[i][0]), 1)
        last_chord = self.chord_at(onsets[-1][0])
        shape[-1] = self.snap_to(shape[-1], last_chord, [last_chord.root, last_chord.third])
        for i in range(1, len(shape)):
            if shape[i] == shape[i - 1]:
                chord = self.chord_at(onsets[i][0])
                wanted = [chord.root, chord.third] if i == len(shape) - 1 else (chord.pcs if i in strong else None)
                for d in (1, -1, 2, -2, 3, -3):
                    cand = shape[i] + d
                    if lo - 1 <= cand <= hi + 1 and (wanted is None or self.pitch_of(cand) % 12 in wanted):
                        shape[i] = cand
                        break
        return shape

    def melody(self, phrases):
        lead = self.tracks["lead"]
        idx = 2
        for p, (start, gaps, letter, section, _first) in enumerate(phrases):
            onsets = []
            tick = start
            for gap in gaps:
                onsets.append((tick, self.beat(gap)))
                tick += self.beat(gap)
            if letter in self.phrases and len(self.phrases[letter]) == len(onsets):
                shape = self.restate(onsets, self.phrases[letter])
            else:
                shape = self.new_phrase(onsets, idx)
                self.phrases[letter] = shape
            level = {0: 0.82, 1: 0.9, 2: 1.0}[section.energy]
            for (tick, gap), note in zip(onsets, shape):
                held = gap >= self.beat(2)
                length = gap - 30 if held else max(60, int(gap * 0.9))
                vel = (100 if self.is_strong(tick, gap) else 88) + self.rng.randint(-5, 5)
                lead.note(tick, length, safe_key(self.pitch_of(note)), vel * level)
                self.landings.append(tick)
            idx = shape[-1]

    # ---- accompaniment -------------------------------------------------------------------
    def voicing(self, chord, low, high):
        notes = []
        for pc in chord.pcs:
            pitch = low + ((pc - low) % 12)
            if pitch > high:
                pitch -= 12
            notes.append(safe_key(pitch))
        return sorted(notes)

    def bass_note(self, pc):
        center = self.song.bass_center
        best = None
        for octave in range(1, 6):
            pitch = pc + 12 * octave
            if pitch < 28 or pitch > 55 or pitch in RESERVED_KEYS:
                continue
            if best is None or abs(pitch - center) < abs(best - center):
                best = pitch
        return best

    def part(self, name, program, volume, channel, reverb=40, chorus=0):
        track = smf.Track(name, channel)
        if channel != DRUM_CHANNEL or program:
            track.program(0, program)
        track.control(0, 7, volume)
        track.control(0, 10, 64)
        track.control(0, 91, reverb)
        track.control(0, 93, chorus)
        self.tracks[name] = track
        return track

    def accompany(self):
        song = self.song
        chords = self.tracks["chords"]
        pad = self.tracks.get("pad")
        bass = self.tracks["bass"]
        feel = song.feel
        for b, bar in enumerate(self.bars[:-1]):
            section = bar["section"]
            energy = section.energy
            start = bar["start"]
            segments = bar["chords"]
            next_chord = self.bars[b + 1]["chords"][0][1]
            for s, (offset, chord) in enumerate(segments):
                seg_start = start + offset
                seg_len = (segments[s + 1][0] if s + 1 < len(segments) else self.bar_ticks) - offset
                seg_beats = seg_len / TPQ
                low, high = song.chord_range
                voice = self.voicing(chord, low, high)
                if pad is not None:
                    for n in self.voicing(chord, low + 2, high + 2):
                        pad.note(seg_start, seg_len - 10, n, 42 + 8 * energy)
                following = segments[s + 1][1] if s + 1 < len(segments) else next_chord
                self.comp(feel, chords, voice, seg_start, seg_beats, energy)
                self.bassline(feel, bass, chord, following, seg_start, seg_beats, energy)
            self.drums(bar, b)
        self.ending()

    def comp(self, feel, track, voice, start, beats, energy):
        rng = self.rng
        if energy == 0:
            pattern = [(0, beats)]
        elif feel == "pop":
            pattern = [(0, 1.5), (1.5, 1.0), (2.5, 1.5)] if beats == 4 else [(0, 1.0), (1.0, beats - 1.0)]
        elif feel == "four":
            pattern = [(x + 0.5, 0.3) for x in range(int(beats))]
        elif feel == "swing":
            pattern = [(0, 1.0), (1 + 2 / 3, 1.0)] if beats >= 2 else [(0, beats)]
            if beats == 4:
                pattern += [(3 + 2 / 3, 1 / 3)] if rng.random() < 0.5 else [(2, 1.0)]
        elif feel == "rock":
            pattern = [(x / 2, 0.45) for x in range(int(beats * 2))]
        elif feel == "waltz":
            pattern = [(1, 0.9), (2, 0.9)]
        elif feel == "halftime":
            # arpeggio up and down through the voicing in eighths
            order = voice + voice[-2:0:-1]
            for i in range(int(beats * 2)):
                track.note(start + self.beat(i / 2), self.beat(0.45), order[i % len(order)], 50 + 6 * energy + rng.randint(-4, 4))
            return
        else:
            raise ValueError(feel)
        for offset, length in pattern:
            accent = 8 if abs(offset - round(offset)) < 1e-6 else 0
            vel = 52 + 8 * energy + accent + rng.randint(-4, 4)
            for n in voice:
                track.note(start + self.beat(offset), max(30, self.beat(length) - 10), n, vel)

    def bassline(self, feel, track, chord, following, start, beats, energy):
        rng = self.rng
        root = self.bass_note(chord.root)
        fifth = self.bass_note(chord.fifth)
        octave = root + 12 if root + 12 not in RESERVED_KEYS and root + 12 <= 60 else fifth
        if energy == 0:
            notes = [(0, beats, root)]
        elif feel == "pop":
            notes = [(0, 1.5, root), (1.5, 0.5, root), (2, 1, fifth), (3, 0.5, root), (3.5, 0.5, octave)] if beats == 4 else [(0, beats, root)]
        elif feel == "four":
            notes = [(0, 0.45, root)] + [(x + 0.5, 0.45, octave if x % 2 else root) for x in range(int(beats))]
        elif feel == "swing":
            target = self.bass_note(following.root)
            third = self.bass_note(chord.third)
            approach = target - 1 if rng.random() < 0.5 else target + 1
            if approach in RESERVED_KEYS:
                approach = fifth
            walk = [root, third, fifth, approach]
            if beats == 2:
                walk = [root, approach]
            notes = [(i, 0.95, walk[i]) for i in range(int(beats))]
        elif feel == "rock":
            notes = [(x / 2, 0.45, root) for x in range(int(beats * 2) - 1)] + [(beats - 0.5, 0.45, fifth)]
        elif feel == "waltz":
            notes = [(0, 0.95, root)] + ([(2, 0.9, fifth)] if energy == 2 else [])
        elif feel == "halftime":
            notes = [(0, 1.4, root), (1.5, 0.45, root), (2.5, 0.9, root), (3.5, 0.45, fifth)] if beats == 4 else [(0, beats, root)]
        else:
            raise ValueError(feel)
        for offset, length, pitch in notes:
            track.note(start + self.beat(offset), max(30, self.beat(length)), pitch, 88 + 6 * energy + rng.randint(-4, 4))

    def hit(self, tick, key, vel):
        self.tracks["drums"].note(tick, 60, key, vel + self.rng.randint(-5, 5))

    def drums(self, bar, number):
        song = self.song
        section = bar["section"]
        energy = section.energy
        start = bar["start"]
        meter = song.meter
        first_bar = bar["index"] == 0
        last_bar = bar["index"] == section.bars - 1
        feel = song.feel
        fill_beats = 0
        if last_bar and energy > 0:
            fill_beats = 1 if song.bpm < 130 else 2
        play_until = meter - fill_beats
        hits = []  # (beat, key, velocity)
        if first_bar:
            hits.append((0, CRASH, 85 if energy else 70))
        if feel == "pop":
            kick = [0, 2] + ([2.5] if energy == 2 else [])
            hits += [(k, KICK, 100) for k in kick]
            if energy:
                hits += [(1, SNARE, 92), (3, SNARE, 96)]
            hats = [x / 2 for x in range(8)] if energy else [0, 1, 2, 3]
            hits += [(h, HAT_CLOSED, 68 if h == int(h) else 48) for h in hats]
            if energy == 2:
                hits.append((3.5, HAT_OPEN, 60))
        elif feel == "four":
            hits += [(k, KICK, 104) for k in range(4)]
            if energy:
                hits += [(1, ELECTRIC_SNARE, 88), (3, ELECTRIC_SNARE, 92)]
                hits += [(x + 0.5, HAT_OPEN, 58) for x in range(4)]
            if energy == 2:
                hits += [(x / 4, HAT_CLOSED, 40 if x % 2 else 52) for x in range(16) if x % 4 != 2]
            else:
                hits += [(x / 2, HAT_CLOSED, 45) for x in range(8)]
        elif feel == "swing":
            ride = [0, 1, 1 + 2 / 3, 2, 3, 3 + 2 / 3]
            hits += [(r, RIDE, 62 if r == int(r) else 46) for r in ride]
            hits += [(1, HAT_PEDAL, 55), (3, HAT_PEDAL, 55)]
            hits += [(0, KICK, 60), (2, KICK, 56)]
            if energy:
                hits += [(1, SIDE_STICK, 62), (3, SIDE_STICK, 66)]
            if energy == 2:
                hits += [(2 + 2 / 3, SNARE, 40), (3 + 2 / 3, SNARE, 52)]
        elif feel == "rock":
            kick = [0, 2, 2.5] if energy else [0, 2]
            hits += [(k, KICK, 104) for k in kick]
            if energy:
                hits += [(1, SNARE, 98), (3, SNARE, 100)]
            cymbal = RIDE if energy == 2 else HAT_CLOSED
            hits += [(x / 2, cymbal, 70 if x % 2 == 0 else 52) for x in range(8)]
        elif feel == "waltz":
            hits += [(0, KICK, 82)]
            hits += [(1, HAT_CLOSED, 50), (2, HAT_CLOSED, 46)]
            if energy:
                hits += [(1, SIDE_STICK, 56), (2, SIDE_STICK, 52)]
            if energy == 2:
                hits += [(1, TAMBOURINE, 50), (2, TAMBOURINE, 46), (2.5, SHAKER, 40)]
        elif feel == "halftime":
            kick = [0, 2.5] + ([1.5] if energy == 2 else [])
            hits += [(k, KICK, 104) for k in kick]
            if energy:
                hits += [(2, SNARE, 100)]
            hits += [(x / 2, HAT_CLOSED, 64 if x % 2 == 0 else 46) for x in range(8)]
            if energy == 2:
                hits.append((3.5, HAT_OPEN, 58))
        for beat, key, vel in hits:
            if beat < play_until or (beat == 0 and first_bar):
                self.hit(start + self.beat(beat), key, vel)
        if fill_beats:
            step = 0.25 if fill_beats == 1 else 0.5
            count = int(fill_beats / step)
            for i in range(count):
                tom = TOMS[min(i * len(TOMS) // count, len(TOMS) - 1)]
                self.hit(start + self.beat(play_until + i * step), tom, 80 + 3 * i)
            self.hit(start + self.beat(play_until), KICK, 90)

    def ending(self):
        """The final chord sounds on the last landing; nothing starts after it."""
        song = self.song
        tick = self.end_bar_start
        chord = self.bars[-1]["chords"][0][1]
        beats = 1
        while song.seconds(self.beat(beats)) < 2.4:
            beats += 1
        length = self.beat(beats)
        low, high = song.chord_range
        for n in self.voicing(chord, low, high):
            self.tracks["chords"].note(tick, length, n, 70)
        if "pad" in self.tracks:
            for n in self.voicing(chord, low + 2, high + 2):
                self.tracks["pad"].note(tick, length, n, 55)
        self.tracks["bass"].note(tick, length, self.bass_note(chord.root), 96)
        tonic = self.snap_to(self.phrase_end, chord, [chord.root])
        self.tracks["lead"].note(tick, length, safe_key(self.pitch_of(tonic)), 96)
        self.hit(tick, CRASH, 90)
        self.hit(tick, KICK, 100)
        self.landings.append(tick)
        self.music_end = tick + length
        self.end_tick = self.music_end + int(round(1.0 / song.beat_s * TPQ))

    # ---- markers -------------------------------------------------------------------------
    def camera_ticks(self):
        ticks = []
        bar = 0
        for number, section in enumerate(self.song.sections):
            if number > 0:
                for k in range(0, section.bars, section.camera_every):
                    ticks.append((bar + k) * self.bar_ticks)
            bar += section.bars
        return ticks

    def build(self):
        song = self.song
        self.expand()
        self.part("lead", song.programs["lead"], 108, 0, reverb=50, chorus=10)
        self.part("chords", song.programs["chords"], 78, 1, reverb=45)
        if song.programs.get("pad") is not None:
            self.part("pad", song.programs["pad"], 64, 2, reverb=60, chorus=20)
        self.part("bass", song.programs["bass"], 100, 3, reverb=15)
        self.part("drums", song.programs.get("drums", 0), 96, DRUM_CHANNEL, reverb=30)
        phrases = self.lay_landings()
        self.landings.append(0)
        self.melody(phrases)
        self.phrase_end = self.phrases[phrases[-1][2]][-1]
        self.accompany()
        self.cameras = self.camera_ticks()
        markers = smf.Track("markers", 15)
        for tick in self.landings:
            markers.note(tick, 60, KEY_LANDING, 100)
        for tick in self.cameras:
            markers.note(tick, 60, KEY_CAMERA, 100)
        self.markers = markers
        self.landings.sort()
        return self

    def conductor(self):
        song = self.song
        track = smf.Track(song.name)
        track.tempo(0, 60000000 // song.bpm)
        track.time_signature(0, song.meter, 4)
        major_key = song.key if song.mode == "major" else (song.key + 3) % 12
        track.key_signature(0, MAJOR_SHARPS[major_key], song.mode == "minor")
        return track

    def music_tracks(self):
        order = ["lead", "chords", "pad", "bass", "drums"]
        return [self.tracks[n] for n in order if n in self.tracks]

    def write(self, chart_path, render_path):
        """The chart file carries the marker track last; the render file leaves it out."""
        tracks = [self.conductor()] + self.music_tracks()
        smf.write_file(chart_path, tracks + [self.markers], TPQ, self.end_tick)
        smf.write_file(render_path, tracks, TPQ, self.end_tick)

    def summary(self):
        song = self.song
        gaps = [(b - a) / TPQ for a, b in zip(self.landings, self.landings[1:])]
        holds = sum(1 for g in gaps[1:] if g * song.beat_s >= HOLD_THRESHOLD_S)
        return {
            "landings": len(self.landings),
            "holds": holds,
            "cameras": len(self.cameras),
            "last_landing_s": song.seconds(self.landings[-1]),
            "length_s": song.seconds(self.end_tick),
        }
