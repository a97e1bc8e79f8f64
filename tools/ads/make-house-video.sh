#!/usr/bin/env bash
# Renders the house-ad fixture video (assets/fixture/house_ads/drums-clip.mp4): six seconds of a
# generated test pattern with a moving beat marker, 480x270 at 24 frames a second, H.264 in MP4.
# Needs the ffmpeg command; the result is committed, so building and testing never run this.
set -euo pipefail
cd "$(dirname "$0")/../.."
out=assets/fixture/house_ads/drums-clip.mp4
ffmpeg -hide_banner -loglevel error -y \
  -f lavfi -i "testsrc2=size=480x270:rate=24:duration=6" \
  -vf "drawbox=x='mod(t*160,480)':y=200:w=40:h=40:color=orange@0.9:t=fill" \
  -c:v libx264 -preset veryfast -profile:v baseline -pix_fmt yuv420p -crf 30 -movflags +faststart \
  "$out"
echo "wrote $out ($(stat -c %s "$out") bytes)"
