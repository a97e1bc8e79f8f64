#!/usr/bin/python3
"""The real-song set: recorded music from Debian's packages, its true beat times, and how make-chart
charts it.

  /usr/bin/python3 tools/charting/real_songs.py fetch WORKDIR      apt-get download the packages, extract the songs
  /usr/bin/python3 tools/charting/real_songs.py truth WORKDIR [--only NAME,NAME]   (re)make the truth files
  /usr/bin/python3 tools/charting/real_songs.py measure WORKDIR [--build BUILD] [--no-play] [--no-yardsticks]
                                                   [--only NAME,NAME]

Debian's python3 with python3-numpy (scripts/install-deps.sh --tools); fetch needs apt-get and dpkg,
truth ffmpeg, aubio (aubio-tools) and the build's qm-beats.

The audio is not in the repository, only what is needed to find it again (package, file inside it,
its SHA-256) and the beat times made from it, in tools/charting/real-songs/NAME.json.

How the true beats are made, as a person with a metronome would, without ears:
  1. An onset curve of the song (spectral flux of the log spectrum, 23 ms frames in 2.9 ms steps,
     each against the frame three steps before), its peaks timed between steps by a parabola, with
     the lag of the curve taken out as measured on click tracks (a soft kick and a sharp snare
     agree within 3 ms).
  2. The song's one tempo and phase: the beat period (within 3 % of what either tracker, aubio's
     CLI or the QM tracker, finds, or its double or half) at which the onsets of the whole song
     line up best (the length of the mean of exp(2 pi i t / P) over the onsets, weighted).
  3. The tempo map: each beat of that grid moves by the median offset of the strongest attacks
     within an eighth of a beat of it and of its eight neighbours on either side (a drifting or
     pushed tempo is followed); a song whose beats move more than 60 ms from the straight grid has
     no one steady tempo and is left out.
  4. The beat, not the "and": the grid is moved by half a beat when the kick (the flux under
     150 Hz) is clearly stronger there.
  5. The level a listener taps: a tempo under 70 is doubled, one over 190 halved (on the kick's
     side). Only beats where the song sounds are kept.
  6. The phase of each stretch: where, for 20 s, the kick and the onsets both sit a quarter, half
     or three quarters of a beat off the grid, the song's one grid is not what a listener taps
     there (a bar of odd length, a syncopated intro); where such stretches hold more than a fifth
     of the beats, the song is left out.
  7. The witnesses: the F-measure (70 ms) of each tracker against the truth, at the truth's level
     or its double or half, and the share of true beats with an onset within 35 ms. A song is in
     the measured set ("verified") when 70 % of its beats have an onset, the QM tracker scores
     F 0.6 and aubio 0.5 or more; the others stay in the folder with their checks, unmeasured.
  8. The feel, told but not checked: "swing" is the onset weight two thirds into the beat over that
     on its half (straight songs read about 0 to 0.1, swung ones several times 1). Nobody listened:
     a genre is the package's kind of music and what these figures show, and says so ("unheard").
"""

import hashlib
import json
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time
import zipfile

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))
TRUTH = os.path.join(HERE, "real-songs")
RATE = 22050
HOP = 64
WINDOW = 512
SPAN = 3  # the flux compares each frame with the one three hops before: one peak an attack
ON_BEAT = 0.035
MAX_DRIFT = 0.060
STRETCH = 20.0
MAX_SHIFTED = 0.2  # of the beats: an intro or an ending off the grid is not yet a song off it

# name, genre (as the package presents its music, and the drums one hears in the onsets), Debian
# package, file inside it ("ARCHIVE.pk3:MEMBER" for a file inside a game archive).
SONGS = [
    ("nexuiz-ninesix", "electronic, breakbeat", "nexuiz-music",
     "usr/share/games/nexuiz/data/music.pk3:sound/cdtracks/ninesix.ogg"),
    ("nexuiz-stairs", "electronic / metal", "nexuiz-music",
     "usr/share/games/nexuiz/data/music.pk3:sound/cdtracks/stairs.ogg"),
    ("nexuiz-brokenlight", "electronic / rock", "nexuiz-music",
     "usr/share/games/nexuiz/data/music.pk3:sound/cdtracks/brokenlight.ogg"),
    ("nexuiz-beast-of-insanity", "industrial metal", "nexuiz-music",
     "usr/share/games/nexuiz/data/music.pk3:sound/cdtracks/beast-of-insanity.ogg"),
    ("nexuiz-digital-pursuit", "electronic", "nexuiz-music",
     "usr/share/games/nexuiz/data/music.pk3:sound/cdtracks/digital-pursuit.ogg"),
    ("nexuiz-chaos-fog", "electronic / metal", "nexuiz-music",
     "usr/share/games/nexuiz/data/music.pk3:sound/cdtracks/chaos-fog.ogg"),
    ("etr-calmrace", "pop / electronic", "extremetuxracer-data", "usr/share/games/etr/music/calmrace-ks.ogg"),
    ("etr-spunkyrace", "pop / rock", "extremetuxracer-data", "usr/share/games/etr/music/spunkyrace-ks.ogg"),
    ("etr-freezingpoint", "electronic", "extremetuxracer-data", "usr/share/games/etr/music/freezingpoint.ogg"),
    ("etr-credits", "pop", "extremetuxracer-data", "usr/share/games/etr/music/credits1-cp.ogg"),
    ("lincity-city-blues", "blues / swing", "lincity-ng-data",
     "usr/share/games/lincity-ng/music/default/02 - Robert van Herk - City Blues.ogg"),
    ("lincity-theme", "acoustic / pop", "lincity-ng-data",
     "usr/share/games/lincity-ng/music/default/01 - pronobozo - lincity.ogg"),
    ("colobot-constructive", "electronic", "colobot-common-sounds", "usr/share/games/colobot/music/Constructive.ogg"),
    ("colobot-humanitarian", "electronic / rock", "colobot-common-sounds",
     "usr/share/games/colobot/music/Humanitarian.ogg"),
    ("hyperrogue-motion", "chiptune / electronic", "hyperrogue-music", "usr/share/hyperrogue/music/hr3-motion.ogg"),
    ("hyperrogue-laboratory", "electronic", "hyperrogue-music", "usr/share/hyperrogue/music/hr3-laboratory.ogg"),
    ("hyperrogue-graveyard", "rock", "hyperrogue-music", "usr/share/hyperrogue/music/hr3-graveyard.ogg"),
    ("warzone-track8", "electronic / rock", "warzone2100-music",
     "usr/share/games/warzone2100/music/albums/legacy_soundtrack/track8.opus"),
    ("warzone-track6", "electronic", "warzone2100-music",
     "usr/share/games/warzone2100/music/albums/legacy_soundtrack/track6.opus"),
    ("asc-machine-wars", "rock / orchestral", "asc-music", "usr/share/games/asc/music/machine_wars.mp3"),
    ("asc-time-to-strike", "rock / orchestral", "asc-music", "usr/share/games/asc/music/time_to_strike.mp3"),
    ("hyperrogue-mountain", "acoustic / folk", "hyperrogue-music", "usr/share/hyperrogue/music/hr-domina-mountain.ogg"),
    ("hyperrogue-hunting", "electronic", "hyperrogue-music", "usr/share/hyperrogue/music/hr-domina-hunting.ogg"),
    ("hyperrogue-palace", "orchestral pop", "hyperrogue-music", "usr/share/hyperrogue/music/hr-savino-palace.ogg"),
    ("hyperrogue-desert", "world / acoustic", "hyperrogue-music", "usr/share/hyperrogue/music/hr3-desert.ogg"),
    ("hyperrogue-jungle", "world / percussion", "hyperrogue-music", "usr/share/hyperrogue/music/hr3-jungle.ogg"),
    ("hyperrogue-icyland", "electronic", "hyperrogue-music", "usr/share/hyperrogue/music/hr3-icyland.ogg"),
    ("hyperrogue-caves", "ambient / electronic", "hyperrogue-music", "usr/share/hyperrogue/music/hr3-caves.ogg"),
    ("hyperrogue-crossroads", "pop", "hyperrogue-music", "usr/share/hyperrogue/music/hr3-crossroads.ogg"),
    ("hyperrogue-rlyeh", "ambient / rock", "hyperrogue-music", "usr/share/hyperrogue/music/hr3-rlyeh.ogg"),
    ("hyperrogue-hell", "metal", "hyperrogue-music", "usr/share/hyperrogue/music/hr3-hell.ogg"),
    ("hyperrogue-mirror", "electronic", "hyperrogue-music", "usr/share/hyperrogue/music/hr3-mirror.ogg"),
    ("blupi-music004", "pop", "planetblupi-music-ogg", "usr/share/planetblupi/music/music004.ogg"),
    ("blupi-music006", "pop", "planetblupi-music-ogg", "usr/share/planetblupi/music/music006.ogg"),
    ("blupi-music008", "pop", "planetblupi-music-ogg", "usr/share/planetblupi/music/music008.ogg"),
    ("warzone-track11", "electronic / rock", "warzone2100-music",
     "usr/share/games/warzone2100/music/albums/legacy_soundtrack/track11.opus"),
    ("warzone-original2", "electronic", "warzone2100-music",
     "usr/share/games/warzone2100/music/albums/original_soundtrack/track2.opus"),
    ("colobot-hv2", "electronic", "colobot-common-sounds", "usr/share/games/colobot/music/Hv2.ogg"),
    ("colobot-music013", "electronic", "colobot-common-sounds", "usr/share/games/colobot/music/music013.ogg"),
    # A ball game's score (GPL-2+, as the whole package).
    ("neverball-track1", "ball game score, unheard", "neverball-common", "usr/share/games/neverball/bgm/track1.ogg"),
    ("neverball-track2", "ball game score, unheard", "neverball-common", "usr/share/games/neverball/bgm/track2.ogg"),
    ("neverball-track3", "ball game score, unheard", "neverball-common", "usr/share/games/neverball/bgm/track3.ogg"),
    ("neverball-track4", "ball game score, unheard", "neverball-common", "usr/share/games/neverball/bgm/track4.ogg"),
    ("neverball-track5", "slow, 80 BPM (measured), unheard", "neverball-common", "usr/share/games/neverball/bgm/track5.ogg"),
    ("neverball-track6", "ball game score, unheard", "neverball-common", "usr/share/games/neverball/bgm/track6.ogg"),
    # An adventure game's score (freeware licence: free to share and to modify, e.g. to compress).
    # Track 30 is left out: it is another cut of track 1 (their onset curves agree at 0.82).
    ("drascula-track1", "adventure score, unheard", "drascula-music", "usr/share/scummvm/drascula/audio/track1.ogg"),
    ("drascula-track2", "swing (measured: eighths at 2/3 of the beat), unheard", "drascula-music", "usr/share/scummvm/drascula/audio/track2.ogg"),
    ("drascula-track3", "adventure score, unheard", "drascula-music", "usr/share/scummvm/drascula/audio/track3.ogg"),
    ("drascula-track4", "adventure score, unheard", "drascula-music", "usr/share/scummvm/drascula/audio/track4.ogg"),
    ("drascula-track5", "adventure score, unheard", "drascula-music", "usr/share/scummvm/drascula/audio/track5.ogg"),
    ("drascula-track6", "adventure score, unheard", "drascula-music", "usr/share/scummvm/drascula/audio/track6.ogg"),
    ("drascula-track7", "adventure score, unheard", "drascula-music", "usr/share/scummvm/drascula/audio/track7.ogg"),
    ("drascula-track8", "adventure score, unheard", "drascula-music", "usr/share/scummvm/drascula/audio/track8.ogg"),
    ("drascula-track9", "adventure score, unheard", "drascula-music", "usr/share/scummvm/drascula/audio/track9.ogg"),
    ("drascula-track10", "adventure score, unheard", "drascula-music", "usr/share/scummvm/drascula/audio/track10.ogg"),
    ("drascula-track11", "adventure score, unheard", "drascula-music", "usr/share/scummvm/drascula/audio/track11.ogg"),
    ("drascula-track13", "adventure score, unheard", "drascula-music", "usr/share/scummvm/drascula/audio/track13.ogg"),
    ("drascula-track14", "swing (measured: eighths at 2/3 of the beat), unheard", "drascula-music", "usr/share/scummvm/drascula/audio/track14.ogg"),
    ("drascula-track15", "adventure score, unheard", "drascula-music", "usr/share/scummvm/drascula/audio/track15.ogg"),
    ("drascula-track16", "adventure score, unheard", "drascula-music", "usr/share/scummvm/drascula/audio/track16.ogg"),
    ("drascula-track18", "adventure score, unheard", "drascula-music", "usr/share/scummvm/drascula/audio/track18.ogg"),
    ("drascula-track19", "adventure score, unheard", "drascula-music", "usr/share/scummvm/drascula/audio/track19.ogg"),
    ("drascula-track20", "adventure score, unheard", "drascula-music", "usr/share/scummvm/drascula/audio/track20.ogg"),
    ("drascula-track22", "slow, 85 BPM (measured), unheard", "drascula-music", "usr/share/scummvm/drascula/audio/track22.ogg"),
    ("drascula-track23", "adventure score, unheard", "drascula-music", "usr/share/scummvm/drascula/audio/track23.ogg"),
    ("drascula-track24", "swing (measured: eighths at 2/3 of the beat), unheard", "drascula-music", "usr/share/scummvm/drascula/audio/track24.ogg"),
    ("drascula-track26", "adventure score, unheard", "drascula-music", "usr/share/scummvm/drascula/audio/track26.ogg"),
    # Songs added untouched as a hold-out after the charter was tuned on the ones above (GPL-2 or
    # GPL-2+ for the artillery, platform and motorbike games' music, CC-BY-SA-3.0 for the strategy
    # game's). The olympics sudden-death cut is left out: it is another cut of the olympics song.
    ("hedgewars-art", "artillery game score, unheard", "hedgewars-data", "usr/share/games/hedgewars/Data/Music/Art.ogg"),
    ("hedgewars-bath", "artillery game score, unheard", "hedgewars-data", "usr/share/games/hedgewars/Data/Music/bath.ogg"),
    ("hedgewars-beach", "artillery game score, unheard", "hedgewars-data", "usr/share/games/hedgewars/Data/Music/Beach.ogg"),
    ("hedgewars-brick", "artillery game score, unheard", "hedgewars-data", "usr/share/games/hedgewars/Data/Music/Brick.ogg"),
    ("hedgewars-castle", "artillery game score, unheard", "hedgewars-data", "usr/share/games/hedgewars/Data/Music/Castle.ogg"),
    ("hedgewars-city", "artillery game score, unheard", "hedgewars-data", "usr/share/games/hedgewars/Data/Music/City.ogg"),
    ("hedgewars-compost", "artillery game score, unheard", "hedgewars-data", "usr/share/games/hedgewars/Data/Music/Compost.ogg"),
    ("hedgewars-desert", "artillery game score, unheard", "hedgewars-data", "usr/share/games/hedgewars/Data/Music/Desert.ogg"),
    ("hedgewars-earthrise", "artillery game score, unheard", "hedgewars-data", "usr/share/games/hedgewars/Data/Music/EarthRise.ogg"),
    ("hedgewars-freeway", "artillery game score, unheard", "hedgewars-data", "usr/share/games/hedgewars/Data/Music/Freeway.ogg"),
    ("hedgewars-fruit", "artillery game score, unheard", "hedgewars-data", "usr/share/games/hedgewars/Data/Music/Fruit.ogg"),
    ("hedgewars-golf", "artillery game score, unheard", "hedgewars-data", "usr/share/games/hedgewars/Data/Music/Golf.ogg"),
    ("hedgewars-halloween", "artillery game score, unheard", "hedgewars-data", "usr/share/games/hedgewars/Data/Music/Halloween.ogg"),
    ("hedgewars-hell", "artillery game score, unheard", "hedgewars-data", "usr/share/games/hedgewars/Data/Music/hell.ogg"),
    ("hedgewars-jungle", "artillery game score, unheard", "hedgewars-data", "usr/share/games/hedgewars/Data/Music/Jungle.ogg"),
    ("hedgewars-main-theme", "artillery game score, unheard", "hedgewars-data", "usr/share/games/hedgewars/Data/Music/main_theme.ogg"),
    ("hedgewars-nature", "artillery game score, unheard", "hedgewars-data", "usr/share/games/hedgewars/Data/Music/Nature.ogg"),
    ("hedgewars-olympics", "artillery game score, unheard", "hedgewars-data", "usr/share/games/hedgewars/Data/Music/Olympics.ogg"),
    ("hedgewars-oriental", "artillery game score, unheard", "hedgewars-data", "usr/share/games/hedgewars/Data/Music/oriental.ogg"),
    ("hedgewars-pirate", "artillery game score, unheard", "hedgewars-data", "usr/share/games/hedgewars/Data/Music/pirate.ogg"),
    ("hedgewars-rock", "artillery game score, unheard", "hedgewars-data", "usr/share/games/hedgewars/Data/Music/Rock.ogg"),
    ("hedgewars-sheep", "artillery game score, unheard", "hedgewars-data", "usr/share/games/hedgewars/Data/Music/Sheep.ogg"),
    ("hedgewars-snow", "artillery game score, unheard", "hedgewars-data", "usr/share/games/hedgewars/Data/Music/snow.ogg"),
    ("hedgewars-underwater", "artillery game score, unheard", "hedgewars-data", "usr/share/games/hedgewars/Data/Music/underwater.ogg"),
    ("megaglest-egypt", "strategy game score, unheard", "megaglest-data", "usr/share/games/megaglest/techs/megapack/factions/egypt/music/asak-jadeflange.ogg"),
    ("megaglest-indian", "strategy game score, unheard", "megaglest-data", "usr/share/games/megaglest/techs/megapack/factions/indian/music/music_indian.ogg"),
    ("megaglest-magic", "strategy game score, unheard", "megaglest-data", "usr/share/games/megaglest/techs/megapack/factions/magic/music/music_magic.ogg"),
    ("megaglest-menu", "strategy game score, unheard", "megaglest-data", "usr/share/games/megaglest/data/core/menu/music/menu_music.ogg"),
    ("megaglest-norsemen", "strategy game score, unheard", "megaglest-data", "usr/share/games/megaglest/techs/megapack/factions/norsemen/music/manolo_camp-medieval.ogg"),
    ("megaglest-persian", "strategy game score, unheard", "megaglest-data", "usr/share/games/megaglest/techs/megapack/factions/persian/music/aminos-together_together.ogg"),
    ("megaglest-romans", "strategy game score, unheard", "megaglest-data", "usr/share/games/megaglest/techs/megapack/factions/romans/music/romans.ogg"),
    ("megaglest-tech", "strategy game score, unheard", "megaglest-data", "usr/share/games/megaglest/techs/megapack/factions/tech/music/music_tech.ogg"),
    ("supertux-airship-2", "platform game score, unheard", "supertux-data", "usr/share/games/supertux2/music/antarctic/airship_2.ogg"),
    ("supertux-airship-remix", "platform game score, unheard", "supertux-data", "usr/share/games/supertux2/music/antarctic/airship_remix.ogg"),
    ("supertux-arctic-breeze", "platform game score, unheard", "supertux-data", "usr/share/games/supertux2/music/antarctic/arctic_breeze.ogg"),
    ("supertux-arctic-cave", "platform game score, unheard", "supertux-data", "usr/share/games/supertux2/music/antarctic/arctic_cave.ogg"),
    ("supertux-battle-theme", "platform game score, unheard", "supertux-data", "usr/share/games/supertux2/music/misc/battle_theme.ogg"),
    ("supertux-beneath-the-rabbit-hole", "platform game score, unheard", "supertux-data", "usr/share/games/supertux2/music/forest/beneath_the_rabbit_hole.ogg"),
    ("supertux-bossattack", "platform game score, unheard", "supertux-data", "usr/share/games/supertux2/music/antarctic/bossattack.ogg"),
    ("supertux-bright-thunders", "platform game score, unheard", "supertux-data", "usr/share/games/supertux2/music/forest/bright_thunders.ogg"),
    ("supertux-call-of-the-winding-path", "platform game score, unheard", "supertux-data", "usr/share/games/supertux2/music/forest/call_of_the_winding_path.ogg"),
    ("supertux-cave", "platform game score, unheard", "supertux-data", "usr/share/games/supertux2/music/antarctic/cave.ogg"),
    ("supertux-cave-old", "platform game score, unheard", "supertux-data", "usr/share/games/supertux2/music/retro/cave_old.ogg"),
    ("supertux-chipdisko", "platform game score, unheard", "supertux-data", "usr/share/games/supertux2/music/antarctic/chipdisko.ogg"),
    ("supertux-christmas-theme", "platform game score, unheard", "supertux-data", "usr/share/games/supertux2/music/misc/christmas_theme.ogg"),
    ("supertux-classic", "platform game score, unheard", "supertux-data", "usr/share/games/supertux2/music/retro/classic.ogg"),
    ("supertux-clavelian-march", "platform game score, unheard", "supertux-data", "usr/share/games/supertux2/music/forest/clavelian_march.ogg"),
    ("supertux-credits", "platform game score, unheard", "supertux-data", "usr/share/games/supertux2/music/misc/credits.ogg"),
    ("supertux-darkforestkeep", "platform game score, unheard", "supertux-data", "usr/share/games/supertux2/music/castle/darkforestkeep.ogg"),
    ("supertux-forest", "platform game score, unheard", "supertux-data", "usr/share/games/supertux2/music/forest/forest.ogg"),
    ("supertux-forest-cave", "platform game score, unheard", "supertux-data", "usr/share/games/supertux2/music/forest/forest-cave.ogg"),
    ("supertux-forest-sprint", "platform game score, unheard", "supertux-data", "usr/share/games/supertux2/music/forest/forest-sprint.ogg"),
    ("supertux-forest-theme", "platform game score, unheard", "supertux-data", "usr/share/games/supertux2/music/forest/forest_theme.ogg"),
    ("supertux-forest2", "platform game score, unheard", "supertux-data", "usr/share/games/supertux2/music/forest/forest2.ogg"),
    ("supertux-forest3", "platform game score, unheard", "supertux-data", "usr/share/games/supertux2/music/forest/forest3.ogg"),
    ("supertux-ghostforest", "platform game score, unheard", "supertux-data", "usr/share/games/supertux2/music/forest/ghostforest.ogg"),
    ("supertux-ghostforest-map", "platform game score, unheard", "supertux-data", "usr/share/games/supertux2/music/forest/ghostforest_map.ogg"),
    ("supertux-ghostforest2", "platform game score, unheard", "supertux-data", "usr/share/games/supertux2/music/forest/ghostforest2.ogg"),
    ("supertux-greatgigantic", "platform game score, unheard", "supertux-data", "usr/share/games/supertux2/music/forest/greatgigantic.ogg"),
    ("supertux-halloween-1", "platform game score, unheard", "supertux-data", "usr/share/games/supertux2/music/misc/halloween_1.ogg"),
    ("supertux-ice-music", "platform game score, unheard", "supertux-data", "usr/share/games/supertux2/music/retro/ice_music.ogg"),
    ("supertux-jewels", "platform game score, unheard", "supertux-data", "usr/share/games/supertux2/music/antarctic/jewels.ogg"),
    ("supertux-new-forest-map", "platform game score, unheard", "supertux-data", "usr/share/games/supertux2/music/forest/new_forest_map.ogg"),
    ("supertux-saharan-penguin", "platform game score, unheard", "supertux-data", "usr/share/games/supertux2/music/tropical/saharan_penguin.ogg"),
    ("supertux-shallow-green", "platform game score, unheard", "supertux-data", "usr/share/games/supertux2/music/forest/shallow-green.ogg"),
    ("supertux-theme", "platform game score, unheard", "supertux-data", "usr/share/games/supertux2/music/misc/theme.ogg"),
    ("supertux-treeboss", "platform game score, unheard", "supertux-data", "usr/share/games/supertux2/music/forest/treeboss.ogg"),
    ("supertux-tropicalbreeze", "platform game score, unheard", "supertux-data", "usr/share/games/supertux2/music/tropical/tropicalbreeze.ogg"),
    ("supertux-voc-daytime", "platform game score, unheard", "supertux-data", "usr/share/games/supertux2/music/antarctic/voc-daytime.ogg"),
    ("supertux-voc-daytime2", "platform game score, unheard", "supertux-data", "usr/share/games/supertux2/music/antarctic/voc-daytime2.ogg"),
    ("supertux-voc-night", "platform game score, unheard", "supertux-data", "usr/share/games/supertux2/music/antarctic/voc-night.ogg"),
    ("supertux-wisphunt", "platform game score, unheard", "supertux-data", "usr/share/games/supertux2/music/forest/wisphunt.ogg"),
    ("xmoto-batcave", "motorbike game score, unheard", "xmoto-data", "usr/share/games/xmoto/Textures/Musics/batcave.ogg"),
    ("xmoto-foxrun", "motorbike game score, unheard", "xmoto-data", "usr/share/games/xmoto/Textures/Musics/foxrun.ogg"),
    ("xmoto-legolodio", "motorbike game score, unheard", "xmoto-data", "usr/share/games/xmoto/Textures/Musics/legolodio.ogg"),
    ("xmoto-madeirastew", "motorbike game score, unheard", "xmoto-data", "usr/share/games/xmoto/Textures/Musics/MadeiraStew.ogg"),
    ("xmoto-menu", "motorbike game score, unheard", "xmoto-data", "usr/share/games/xmoto/Textures/Musics/menu.ogg"),
    ("xmoto-ridealong", "motorbike game score, unheard", "xmoto-data", "usr/share/games/xmoto/Textures/Musics/ridealong.ogg"),
    ("xmoto-speeditup", "motorbike game score, unheard", "xmoto-data", "usr/share/games/xmoto/Textures/Musics/speeditup.ogg"),

]

# Sounds with no steady beat, made here: make-chart must refuse each.
NO_BEAT = ["speech", "rubato-piano", "ambient-pad", "noise"]


def run(cmd, **kw):
    return subprocess.run(cmd, capture_output=True, text=True, **kw)


def song_path(work, name):
    return os.path.join(work, "songs", name + ".mp3")


# --- fetch ---------------------------------------------------------------------------------------

def fetch(work):
    debs = os.path.join(work, "debs")
    os.makedirs(debs, exist_ok=True)
    os.makedirs(os.path.join(work, "songs"), exist_ok=True)
    for package in sorted({s[2] for s in SONGS}):
        if not any(f.startswith(package + "_") for f in os.listdir(debs)):
            r = run(["apt-get", "download", package], cwd=debs)
            if r.returncode != 0:
                sys.exit("apt-get download %s: %s" % (package, r.stderr.strip()))
        deb = next(f for f in os.listdir(debs) if f.startswith(package + "_"))
        out = os.path.join(work, "extracted", package)
        if not os.path.isdir(out):
            os.makedirs(os.path.dirname(out), exist_ok=True)
            subprocess.run(["dpkg", "-x", os.path.join(debs, deb), out], check=True)
    for name, _, package, member in SONGS:
        original = os.path.join(work, "original", name + os.path.splitext(member)[1])
        os.makedirs(os.path.dirname(original), exist_ok=True)
        base = os.path.join(work, "extracted", package)
        if ".pk3:" in member:
            archive, inner = member.split(":", 1)
            with zipfile.ZipFile(os.path.join(base, archive)) as z, open(original, "wb") as f:
                f.write(z.read(inner))
        else:
            shutil.copyfile(os.path.join(base, member), original)
        # A player drops MP3s; the game plays MP3 beside the chart.
        mp3 = song_path(work, name)
        if not os.path.exists(mp3):
            subprocess.run(["ffmpeg", "-nostdin", "-loglevel", "error", "-y", "-i", original, "-map", "0:a",
                            "-ac", "2", "-ar", "44100", "-c:a", "libmp3lame", "-b:a", "192k", mp3], check=True)
        print("fetched", name)
    make_no_beat(work)


def make_no_beat(work):
    folder = os.path.join(work, "songs")
    text = ("The game lays a course of tiles ahead of the player, and every tile is a beat of the song. "
            "A song without a beat makes no fair course, so the charter refuses it and says why. ") * 6
    speech = os.path.join(folder, "speech.wav")
    subprocess.run(["espeak-ng", "-s", "150", "-w", speech, text], check=True)
    rng = np.random.default_rng(3)
    n = RATE * 60
    piano = np.zeros(n)
    t = 0.5
    while t < 58:
        bpm = 80 + 30 * np.sin(t / 7) + 15 * np.sin(t / 2.3)  # a tempo that never settles
        for key in rng.choice(range(48, 80), size=rng.integers(1, 4)):
            f = 440 * 2 ** ((key - 69) / 12)
            s = int(t * RATE)
            tt = np.arange(min(int(2.5 * RATE), n - s)) / RATE
            tone = sum(np.sin(2 * np.pi * f * h * tt) / h ** 1.5 for h in range(1, 6))
            piano[s:s + len(tt)] += 0.15 * rng.uniform(0.5, 1) * tone * np.exp(-tt * 2.5) * (1 - np.exp(-tt * 300))
        t += 60 / bpm * rng.choice([0.5, 1, 1, 1.5, 2]) * rng.uniform(0.75, 1.3)
    write_wav(os.path.join(folder, "rubato-piano.wav"), piano)
    tt = np.arange(n) / RATE
    pad = np.zeros(n)
    for i, f in enumerate([110, 164.8, 220, 277.2, 329.6]):
        swell = 0.6 + 0.4 * np.sin(2 * np.pi * tt / (9 + 2 * i) + i)
        pad += swell * sum(np.sin(2 * np.pi * f * d * tt + i) for d in (0.997, 1.0, 1.004)) / 3
    write_wav(os.path.join(folder, "ambient-pad.wav"), pad)
    subprocess.run(["ffmpeg", "-nostdin", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                    "anoisesrc=d=60:c=pink:r=%d:a=0.3" % RATE, os.path.join(folder, "noise.wav")], check=True)


def write_wav(path, x):
    import wave
    x = x / max(1e-9, np.abs(x).max()) * 0.9
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes((x * 32767).astype("<i2").tobytes())


# --- truth ---------------------------------------------------------------------------------------

def decode(path):
    raw = subprocess.run(["ffmpeg", "-nostdin", "-loglevel", "error", "-i", path, "-map", "0:a", "-ac", "1",
                          "-ar", str(RATE), "-f", "f32le", "-"], capture_output=True, check=True).stdout
    return np.frombuffer(raw, dtype="<f4").astype(np.float64)


def onset_curves(x):
    """Broadband and low-band (< 150 Hz) flux of the log spectrum, one value a HOP, and the level (dB)."""
    n = 1 + max(0, (len(x) - WINDOW) // HOP)
    window = np.hanning(WINDOW)
    low = int(150 * WINDOW / RATE) + 1
    flux = np.zeros(n)
    kick = np.zeros(n)
    level = np.zeros(n)
    tail = None
    for start in range(0, n, 4096):
        idx = np.arange(start, min(n, start + 4096))
        frames = np.stack([x[i * HOP:i * HOP + WINDOW] for i in idx]) * window
        mag = np.log1p(100 * np.abs(np.fft.rfft(frames, axis=1)))
        level[idx] = 10 * np.log10(np.mean(frames ** 2, axis=1) + 1e-12)
        before = np.vstack([tail if tail is not None else np.repeat(mag[:1], SPAN, axis=0), mag])[:len(idx)]
        rise = np.maximum(0, mag - before)
        flux[idx] = rise.sum(axis=1)
        kick[idx] = rise[:, :low].sum(axis=1)
        tail = mag[-SPAN:]
    return flux, kick, level


def onset_peaks(curve):
    """Times (s, frame centres) and weights of the curve's peaks above its local median."""
    k = int(0.5 * RATE / HOP)
    padded = np.pad(curve, k, mode="edge")
    local = np.array([np.median(padded[i:i + 2 * k + 1]) for i in range(0, len(curve), 8)])
    local = np.repeat(local, 8)[:len(curve)]
    above = curve - 1.5 * local
    times, weights = [], []
    for i in range(1, len(curve) - 1):
        if above[i] > 0 and curve[i] >= curve[i - 1] and curve[i] > curve[i + 1]:
            a, b, c = curve[i - 1], curve[i], curve[i + 1]
            shift = 0.5 * (a - c) / (a - 2 * b + c) if (a - 2 * b + c) < 0 else 0
            times.append((i + shift) * HOP / RATE + WINDOW / 2 / RATE)
            weights.append(above[i])
    return np.array(times), np.array(weights)


def curve_lag():
    """How late the strongest onset peak of an attack comes: measured on click tracks, a soft kick
    and a sharp snare, whose lags must agree."""
    n = RATE * 20
    tt = np.arange(int(0.25 * RATE)) / RATE
    rng = np.random.default_rng(1)
    sounds = [np.sin(2 * np.pi * (50 + 100 * np.exp(-tt * 30)) * tt) * np.exp(-tt * 12),
              rng.uniform(-1, 1, len(tt)) * np.exp(-tt * 30) + np.sin(2 * np.pi * 180 * tt) * np.exp(-tt * 20)]
    attacks = np.arange(0.5, 19, 0.5)
    found = []
    for sound in sounds:
        x = np.zeros(n)
        for a in attacks:
            s = int(round(a * RATE))
            x[s:s + len(sound)] += sound
        flux, _, _ = onset_curves(x)
        times, weights = onset_peaks(flux)
        lags = []
        for a in attacks:
            j0, j1 = np.searchsorted(times, [a - 0.06, a + 0.1])
            if j1 > j0:
                lags.append(times[j0 + int(np.argmax(weights[j0:j1]))] - a)
        found.append(float(np.median(lags)))
    if abs(found[0] - found[1]) > 0.003:
        sys.exit("the onset curve times a kick and a snare %.1f ms apart" % (1000 * abs(found[0] - found[1])))
    return float(np.mean(found))


def tracker_beats(path, build):
    qm = run([os.path.join(build, "bin", "qm-beats"), path])
    au = run(["aubio", "beat", path])
    parse = lambda out: np.array([float(line.split()[0]) for line in out.splitlines() if line.strip()])
    return parse(qm.stdout), parse(au.stdout)


def resultant(times, weights, period):
    z = np.sum(weights * np.exp(2j * np.pi * times / period))
    return abs(z) / np.sum(weights), np.angle(z)


def f_measure(est, ref, tol=0.07):
    if len(est) == 0 or len(ref) == 0:
        return 0.0
    used = np.zeros(len(ref), bool)
    hits = 0
    for t in est:
        j = np.searchsorted(ref, t - tol)
        while j < len(ref) and ref[j] <= t + tol:
            if not used[j]:
                used[j] = True
                hits += 1
                break
            j += 1
    p, r = hits / len(est), hits / len(ref)
    return 0.0 if hits == 0 else 2 * p * r / (p + r)


def levels(beats):
    """The beats at their own level, doubled, and at half (both sides)."""
    double = np.sort(np.concatenate([beats, (beats[:-1] + beats[1:]) / 2]))
    return [beats, double, beats[0::2], beats[1::2]]


def make_truth(name, genre, package, member, work, build, lag):
    path = song_path(work, name)
    x = decode(path)
    seconds = len(x) / RATE
    flux, kick, level = onset_curves(x)
    times, weights = onset_peaks(flux)
    times = times - lag
    ktimes, kweights = onset_peaks(kick)
    ktimes = ktimes - lag
    qm, au = tracker_beats(path, build)
    guesses = []
    for beats in (qm, au):
        if len(beats) > 8:
            p = float(np.median(np.diff(beats)))
            guesses += [p * m for m in (0.5, 1, 2) if 60 / 200 <= p * m <= 60 / 65]
    best = (0, 0, 0)
    for g in guesses:
        for period in np.linspace(g * 0.97, g * 1.03, 3001):
            r, phase = resultant(times, weights, period)
            if r > best[0]:
                best = (r, period, phase)
    strength, period, phase = best
    t0 = (phase / (2 * np.pi)) * period
    grid = np.arange(t0 % period, seconds, period)

    # The tempo map: each beat moves by the median offset of the strongest attacks within an
    # eighth of a beat of it and of its eight neighbours on either side.
    offsets = np.full(len(grid), np.nan)
    for k, b in enumerate(grid):
        j0, j1 = np.searchsorted(times, [b - period / 8, b + period / 8])
        if j1 > j0:
            offsets[k] = times[j0 + int(np.argmax(weights[j0:j1]))] - b
    moved = np.zeros(len(grid))
    for k in range(len(grid)):
        around = offsets[max(0, k - 8):k + 9]
        around = around[~np.isnan(around)]
        moved[k] = np.median(around) if len(around) >= 4 else 0
    beats = grid + moved
    drift = float(np.max(np.abs(moved)))

    def kick_at(ts):
        total = 0.0
        for b in ts:
            j0, j1 = np.searchsorted(ktimes, [b - 0.03, b + 0.03])
            total += kweights[j0:j1].sum()
        return total
    on, off = kick_at(beats), kick_at(beats + period / 2)
    turned = off > 1.25 * on
    if turned:
        beats = beats + period / 2
    bpm = 60 / period
    if bpm < 70:
        beats, bpm = np.sort(np.concatenate([beats, beats[:-1] + period / 2])), bpm * 2
    elif bpm > 190:
        side = int(kick_at(beats[1::2]) > kick_at(beats[0::2]))
        beats, bpm = beats[side::2], bpm / 2

    loud = np.percentile(level, 90) - 35
    frame = lambda t: min(len(level) - 1, max(0, int(t * RATE / HOP)))
    beats = np.array([b for b in beats if 0 <= b <= seconds and
                      np.mean(level[frame(b - 0.1):frame(b + 0.1) + 1]) > loud])
    supported = np.mean([np.min(np.abs(times - b)) <= ON_BEAT for b in beats]) if len(beats) else 0
    shifted = shifted_stretches(beats, (times, weights), (ktimes, kweights))
    shifted_share = sum(n for _, n in shifted) / len(beats) if len(beats) else 0
    feel = swing_of(beats, times, weights)
    witness = {k: round(max(f_measure(v, ref) for ref in levels(beats)), 3) for k, v in (("qm", qm), ("aubio", au))}
    with open(path, "rb") as f:
        digest = hashlib.sha256(f.read()).hexdigest()
    return {
        "name": name, "genre": genre, "package": package, "file": member,
        "mp3Sha256": digest, "seconds": round(seconds, 2), "bpm": round(bpm, 2),
        "checks": {"onsetAlignment": round(float(strength), 3), "tempoMapDriftMs": round(drift * 1000, 1),
                   "kickOnBeatOverOffBeat": round(on / off, 2) if off > 0 else None, "turnedHalfABeat": bool(turned),
                   "beatsWithAnOnsetWithin35ms": round(float(supported), 3), "trackerF70": witness,
                   "stretchesOnAnotherQuarter": [start for start, _ in shifted],
                   "beatsInThoseStretches": round(float(shifted_share), 3),
                   "swing": None if feel is None else round(feel, 2)},
        # Where nobody listened, the onsets and two trackers of their own agreeing with the truth
        # vouch for it; a map that strays far from one straight tempo is no steady song.
        "verified": bool(drift <= MAX_DRIFT and supported >= 0.7 and witness["qm"] >= 0.6
                         and witness["aubio"] >= 0.5
                         and shifted_share <= MAX_SHIFTED),
        "beats": [round(float(b), 4) for b in beats],
    }


def shifted_stretches(beats, onsets, kicks):
    """The 20-second stretches (their start, s) where the kick and the onsets both sit a quarter,
    half or three quarters of a beat off the true beats: there the one grid of the whole song is
    not the beat a listener taps, and the song is no fair measure of a tracker."""
    if len(beats) < 16:
        return []
    period = float(np.median(np.diff(beats)))
    found = []
    for start in np.arange(0, beats[-1], STRETCH):
        here = beats[(beats >= start) & (beats < start + STRETCH)]
        if len(here) < 16:
            continue
        best = []
        for ts, ws in (onsets, kicks):
            score = []
            for q in (0, 0.25, 0.5, 0.75):
                total = 0.0
                for b in here + q * period:
                    j0, j1 = np.searchsorted(ts, [b - 0.03, b + 0.03])
                    total += ws[j0:j1].sum()
                score.append(total)
            best.append(int(np.argmax(score)))
        if best[0] == best[1] != 0:
            found.append((int(start), len(here)))
    return found


def swing_of(beats, times, weights):
    """How the beat divides: the onset weight on the third two thirds into the beat (a swing or
    shuffle eighth) over that on the half (a straight eighth), each within 4 % of a beat. Straight
    eighths or sixteenths read well under 1, a swung song over 1."""
    third = half = 0.0
    for a, b in zip(beats[:-1], beats[1:]):
        for where, at in ((2 / 3, "third"), (0.5, "half")):
            j0, j1 = np.searchsorted(times, [a + (where - 0.04) * (b - a), a + (where + 0.04) * (b - a)])
            if at == "third":
                third += weights[j0:j1].sum()
            else:
                half += weights[j0:j1].sum()
    return third / half if half > 0 else None


def truth(work, build, only):
    os.makedirs(TRUTH, exist_ok=True)
    lag = curve_lag()
    print("onset curve lag on a click track: %.1f ms" % (lag * 1000))
    for name, genre, package, member in SONGS:
        if only and name not in only:
            continue
        t = make_truth(name, genre, package, member, work, build, lag)
        with open(os.path.join(TRUTH, name + ".json"), "w") as f:
            json.dump(t, f, indent=1)
        c = t["checks"]
        print("%-26s %6.1f BPM verified %-5s drift %5.1f ms align %.2f kick %s onsets %.2f qm F %.2f aubio F %.2f"
              " off-quarter %.2f swing %s" % (
                  name, t["bpm"], t["verified"], c["tempoMapDriftMs"], c["onsetAlignment"], c["kickOnBeatOverOffBeat"],
                  c["beatsWithAnOnsetWithin35ms"], c["trackerF70"]["qm"], c["trackerF70"]["aubio"],
                  c["beatsInThoseStretches"], c["swing"]))


# --- measure -------------------------------------------------------------------------------------

def timed(cmd):
    """Wall seconds and peak memory (MB) of a command, and its result."""
    start = time.monotonic()
    r = run(["/usr/bin/time", "-f", "%M"] + cmd)
    wall = time.monotonic() - start
    try:
        rss = int(r.stderr.strip().splitlines()[-1]) / 1024
    except (ValueError, IndexError):
        rss = 0
    return wall, rss, r


def said(result):
    """The tool's own last line on stderr, without what /usr/bin/time adds."""
    lines = [l for l in result.stderr.strip().splitlines()
             if l.strip() and not l.startswith("Command exited") and not l.strip().isdigit()]
    return lines[-1] if lines else ""


def measure(work, build, play, yardsticks, only):
    sys.path.insert(0, HERE)
    import measure as synthetic  # the autoplay run of the synthetic set
    tool = os.path.join(build, "bin", "tambrel-tool")
    charts = os.path.join(work, "charts")
    os.makedirs(charts, exist_ok=True)
    print("| song | genre | true BPM | found BPM | tempo ok | landings on a beat (35 ms) | median error ms |"
          " confidence | onset fit | make-chart s | MB | qm-beats s | MB | aubio beat s | MB | autoplay |")
    print("|" + " --- |" * 16)
    for name in sorted(f[:-5] for f in os.listdir(TRUTH) if f.endswith(".json")):
        t = json.load(open(os.path.join(TRUTH, name + ".json")))
        if not t["verified"] or (only and name not in only):
            continue
        mp3 = song_path(work, name)
        wall, rss, made = timed([os.path.join(build, "bin", "tambrel-tool-app"), "make-chart", mp3, "--out", charts])
        qm_wall = qm_rss = au_wall = au_rss = 0
        if yardsticks:
            qm_wall, qm_rss, _ = timed([os.path.join(build, "bin", "qm-beats"), mp3])
            au_wall, au_rss, _ = timed(["aubio", "beat", mp3])
        if made.returncode != 0:
            print("| %s | %s | %.1f | refused: %s |" % (name, t["genre"], t["bpm"], said(made))
                  + " |" * 12)
            continue
        report = json.loads(made.stdout)
        chart = json.loads(run([tool, "chart", report["chart"]]).stdout)
        landings = np.array([b["CurrentTime"] / 1000 for b in chart["Beats"][1:]
                             if any(n["Number"] == 45 for n in b["Notes"])])
        beats = np.array(t["beats"])
        errors = np.array([np.min(np.abs(beats - x)) for x in landings])
        ratio = report["tempo"] / t["bpm"]
        tempo_ok = any(abs(ratio - m) <= 0.02 * m for m in (1, 2, 0.5))
        fit = report.get("onsetFit")
        play_text = "-"
        if play:
            shutil.copyfile(mp3, os.path.join(charts, name + ".mp3"))
            p = synthetic.autoplay(os.path.join(build, "bin", "tambrel"), charts, name, report["chart"])
            play_text = "%s, %d stars" % ("completed" if p.get("completed") else "NOT completed", p.get("stars", 0))
        print("| %s | %s | %.1f | %.1f | %s | %.3f | %.1f | %.2f | %s | %.2f | %.0f | %.2f | %.0f | %.2f | %.0f | %s |" % (
            name, t["genre"], t["bpm"], report["tempo"], "yes" if tempo_ok else "NO", np.mean(errors <= ON_BEAT),
            np.median(errors) * 1000, report["confidence"], "-" if fit is None else "%.2f" % fit, wall, rss,
            qm_wall, qm_rss, au_wall, au_rss, play_text))
    for name in NO_BEAT:
        path = os.path.join(work, "songs", name + ".wav")
        _, _, made = timed([os.path.join(build, "bin", "tambrel-tool-app"), "make-chart", path, "--out", charts])
        verdict = "refused" if made.returncode != 0 else "CHARTED"
        why = said(made) if made.returncode != 0 else made.stdout.strip()
        print("| %s | no beat | - | %s: %s |" % (name, verdict, why[:120]) + " |" * 12)


def main():
    args = sys.argv[1:]
    if len(args) < 2 or args[0] not in ("fetch", "truth", "measure"):
        sys.exit(__doc__)
    work = os.path.abspath(args[1])
    build = args[args.index("--build") + 1] if "--build" in args else os.path.join(ROOT, "build")
    only = args[args.index("--only") + 1].split(",") if "--only" in args else None
    if args[0] == "fetch":
        fetch(work)
    elif args[0] == "truth":
        truth(work, build, only)
    else:
        measure(work, build, "--no-play" not in args, "--no-yardsticks" not in args, only)


if __name__ == "__main__":
    main()
