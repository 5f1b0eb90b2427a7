#!/usr/bin/env python3
"""The Python package's fit + predict against the command line's
`create; train; test` of the same rows, side by side, on several kinds of
data (shapes, class counts, ties, a real set), both modes.

    python bench/python_bench.py [--rows N] [--repeat R] [--velk PATH] [--kind uniform ...]

Run it with the interpreter the package is installed for (e.g. the virtual
environment of python/tests/run_tests.sh, build-python/venv/bin/python).
Both sides use every processor (velk's `threads 0`, n_jobs=-1); the figure
is the best of R runs. Python's time starts from arrays in memory; velk's
includes reading the files it is given and writing its report.
"""

import argparse
import os
import subprocess
import sys
import tempfile
import time
from pathlib import Path

import numpy as np

from velkarion import VelkClassifier

REPOSITORY = Path(__file__).resolve().parents[1]
SHARED_DATA = Path(os.environ.get("VELK_SHARED_DATA", "/work/shared/data"))


# The synthetic inputs span 0 to 100, so that the gaps between 100,000 rows
# stay well above the default epsilon.
def uniform(rng, n):
    X = rng.uniform(0, 100, size=(n, 8))
    y = (X[:, :4].sum(axis=1) + rng.normal(scale=5, size=n) > 200).astype(int)
    return X, y


def blobs(rng, n):
    centres = rng.uniform(0, 100, size=(5, 4))
    y = rng.integers(0, 5, size=n)
    return centres[y] + rng.normal(scale=15, size=(n, 4)), y


def grid_ties(rng, n):
    X = np.round(rng.uniform(0, 30, size=(n, 3)))
    y = (X.sum(axis=1) > 45).astype(int) + (X[:, 0] > 20)
    return X, y


def wide(rng, n):
    X = rng.uniform(0, 100, size=(n, 32))
    y = (X[:, 0] > X[:, 1]).astype(int) + 2 * (X[:, 2] > 70)
    return X, y


def breast_cancer(rng, n):
    """The shared normalised breast cancer rows (times 100), drawn again with a jitter."""
    path = SHARED_DATA / "breast_cancer-norm.net"
    text = path.read_text()
    words = text[text.index("#") + 1:].split()
    d, m, k = int(words[1]), int(words[3]), int(words[5])
    values = np.array([float(w) for w in words[6:6 + k * (d + m)]]).reshape(k, d + m)
    rows = rng.integers(0, k, size=n)
    return 100 * values[rows, :d] + rng.normal(scale=1, size=(n, d)), values[rows, d].astype(int)


KINDS = {
    "uniform 8 inputs, 2 classes": uniform,
    "blobs 4 inputs, 5 classes": blobs,
    "grid ties 3 inputs, 3 classes": grid_ties,
    "wide 32 inputs, 4 classes": wide,
    "breast cancer 30 inputs, 2 classes": breast_cancer,
}


def rounded(X):
    """The rows as the workbench holds them, so both sides read one table."""
    return X.astype(np.float32)


def write_files(folder, X, y):
    lines = [" ".join(map(str, x)) + f" {c}\n" for x, c in zip(X, y)]
    with open(folder / "rows.net", "w") as f:
        f.write(f"bench rows\n#\nInputs {X.shape[1]} Outputs 1\nInstances {len(X)}\n")
        f.writelines(lines)
    with open(folder / "rows.tes", "w") as f:
        f.write(f"NTestPatterns {len(X)}\n")
        f.writelines(lines)


def best(repeat, run):
    times = []
    for _ in range(repeat):
        start = time.perf_counter()
        run()
        times.append(time.perf_counter() - start)
    return min(times)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--rows", type=int, default=100_000)
    parser.add_argument("--repeat", type=int, default=3)
    parser.add_argument("--velk", default=str(REPOSITORY / "build" / "shell" / "cli" / "velk"))
    parser.add_argument("--kind", action="append", help="only the kinds whose name holds this (repeatable)")
    args = parser.parse_args()
    rng = np.random.default_rng(30)
    print(f"{args.rows} rows, fit + predict (Python) against create; train; test (velk), best of {args.repeat}, "
          f"{len(os.sched_getaffinity(0))} processors")
    print(f"{'data':<36}{'mode':<7}{'kept':>7}{'python s':>10}{'velk s':>9}{'ratio':>7}  same errors")
    for name, make in KINDS.items():
        if args.kind and not any(k in name for k in args.kind):
            continue
        if make is breast_cancer and not (SHARED_DATA / "breast_cancer-norm.net").is_file():
            print(f"{name:<36}(skipped: {SHARED_DATA} not found)")
            continue
        X, y = make(rng, args.rows)
        X = rounded(X)
        with tempfile.TemporaryDirectory() as tmp:
            folder = Path(tmp)
            write_files(folder, X, y)
            for mode in ("velk1", "velk2"):
                model = VelkClassifier(mode=mode, n_jobs=-1)
                predicted = []

                def python_run():
                    predicted[:] = [model.fit(X, y).predict(X)]

                def velk_run():
                    subprocess.run([args.velk, "-c", f"threads 0; create rows; mode {mode}; train; test rows report"],
                                   cwd=folder, check=True, stdout=subprocess.DEVNULL)

                python_s = best(args.repeat, python_run)
                velk_s = best(args.repeat, velk_run)
                report = (folder / "report.out").read_text().splitlines()[-1]
                errors = int(report.split("Total Errors=")[1].split(",")[0])
                same = errors == int(np.sum(predicted[0] != y))
                print(f"{name:<36}{mode:<7}{len(model.kept_):>7}{python_s:>10.3f}{velk_s:>9.3f}"
                      f"{python_s / velk_s:>7.2f}  {'yes' if same else 'NO'}")
                sys.stdout.flush()


if __name__ == "__main__":
    main()
