#!/usr/bin/env python3
"""scikit-learn's brute-force 1-NN (city-block distance, all cores) on the
bench's data, RUNS times (default 1): prints fit+predict and predict-only
seconds of the first run, then of the best, and the accuracy.
Usage: sklearn_brute_knn.py TRAIN.csv TEST.csv [RUNS] (last column: the class)."""
import sys
import time

import numpy as np
from sklearn.neighbors import KNeighborsClassifier


def main():
    train = np.loadtxt(sys.argv[1], delimiter=",")
    test = np.loadtxt(sys.argv[2], delimiter=",")
    runs = int(sys.argv[3]) if len(sys.argv) > 3 else 1
    times = []
    for _ in range(runs):
        start = time.perf_counter()
        knn = KNeighborsClassifier(n_neighbors=1, algorithm="brute", metric="manhattan", n_jobs=-1)
        knn.fit(train[:, :-1], train[:, -1])
        fitted = time.perf_counter()
        predicted = knn.predict(test[:, :-1])
        done = time.perf_counter()
        times.append((done - start, done - fitted))
    accuracy = float(np.mean(predicted == test[:, -1]))
    first_all, first_predict = times[0]
    best_all = min(t[0] for t in times)
    best_predict = min(t[1] for t in times)
    print(f"{first_all:.4f} {first_predict:.4f} {best_all:.4f} {best_predict:.4f} {accuracy:.4f}")


if __name__ == "__main__":
    main()
