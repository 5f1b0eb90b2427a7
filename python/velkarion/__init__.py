"""Velkarion's instance-based learner for Python: the workbench's own engine
behind a scikit-learn classifier."""

from ._classifier import VelkClassifier

__all__ = ["VelkClassifier"]
__version__ = "1.1"
