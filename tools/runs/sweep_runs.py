#!/usr/bin/env python3
"""Plays every demo song and the early-landing test charts (first landing at 0.3, 0.5, 1, 1.5 and
3 s) with the built-in player under many seeds, through `tambrel-tool check-chart --runs`, and
prints one table row a chart. Run by hand; it is no test (200 seeds of seven songs take minutes).

    tools/runs/sweep_runs.py [--build build] [--runs 200] [--jobs 4]
"""
import argparse
import json
import pathlib
import subprocess
import sys
import tempfile

ROOT = pathlib.Path(__file__).resolve().parents[2]


def check(tool, chart, runs, jobs, audio=None):
    args = [str(tool), "check-chart", str(chart), "--runs", str(runs), "--jobs", str(jobs)]
    if audio:
        args += ["--audio", str(audio)]
    done = subprocess.run(args, capture_output=True, text=True)
    if done.returncode != 0:
        sys.exit(f"{' '.join(args)}: exit {done.returncode}\n{done.stderr}")
    return json.loads(done.stdout)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", default=str(ROOT / "build"))
    parser.add_argument("--runs", type=int, default=200)
    parser.add_argument("--jobs", type=int, default=4)
    options = parser.parse_args()
    bin_dir = pathlib.Path(options.build) / "bin"
    tool = bin_dir / "tambrel-tool"
    songs = ROOT / "assets" / "songs"
    charts = [(chart, None) for chart in sorted(songs.glob("*.mid"))]
    with tempfile.TemporaryDirectory() as scratch:
        made = subprocess.run([str(bin_dir / "tambrel-test-charts"), scratch], capture_output=True, text=True,
                              check=True).stdout.split()
        # The test charts play to a demo song's recording, as the tests do.
        charts += [(pathlib.Path(path), songs / "copper-road.mp3") for path in made]
        print(f"| chart | runs | completed | failed seeds |")
        print(f"| --- | --- | --- | --- |")
        failed_any = False
        for chart, audio in charts:
            report = check(tool, chart, options.runs, options.jobs, audio)
            failed = report["FailedSeeds"]
            failed_any = failed_any or bool(failed)
            seeds = ", ".join(str(seed) for seed in failed) or "none"
            print(f"| {chart.stem} | {report['Runs']} | {report['RunsCompleted']} | {seeds} |", flush=True)
    return 1 if failed_any else 0


if __name__ == "__main__":
    sys.exit(main())
