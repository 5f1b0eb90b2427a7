#!/usr/bin/env python3
"""scikit-learn's brute-force 1-NN (city-block distance, all cores) on the
bench's data: prints fit+predict and predict-only seconds, and the accuracy.
Usage: sklearn_brute_knn.py TRAIN.csv TEST.csv (last column: the class)."""
import sys
import time

import numpy as np
from sklearn.neighbors import KNeighborsClassifier


def main():
    train = np.loadtxt(sys.argv[1], delimiter=",")
    test = np.loadtxt(sys.argv[2], delimiter=",")
    start = time.perf_counter()
    knn = KNeighborsClassifier(n_neighbors=1, algorithm="brute", metric="manhattan", n_jobs=-1)
    knn.fit(train[:, :-1], train[:, -1])
    fitted = time.perf_counter()
    predicted = knn.predict(test[:, :-1])
    done = time.perf_counter()
    accuracy = float(np.mean(predicted == test[:, -1]))
    print(f"{done - start:.4f} {done - fitted:.4f} {accuracy:.4f}")


if __name__ == "__main__":
    main()
