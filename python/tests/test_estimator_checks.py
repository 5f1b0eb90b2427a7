"""scikit-learn's own estimator checks, every one of them, in both modes."""

import unittest

from sklearn.utils.estimator_checks import check_estimator

from velkarion import VelkClassifier


class EstimatorChecks(unittest.TestCase):
    def test_check_estimator_passes_in_both_modes(self):
        for mode in ("velk1", "velk2"):
            checks = list(check_estimator(VelkClassifier(mode=mode), generate_only=True))
            self.assertTrue(checks)
            for estimator, check in checks:
                name = getattr(check, "func", check).__name__
                with self.subTest(mode=mode, check=name):
                    check(estimator)


if __name__ == "__main__":
    unittest.main()
