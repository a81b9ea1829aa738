#!/usr/bin/env python3
"""Fits the stroke odds' logistic weights to the events of the tuning half.

    vembrik-suggest-eval features SET_DIR tune > features.csv
    python3 fit_stroke_odds.py features.csv

Prints the weights for `weights` in tools/render/StrokeOdds.cpp (the last is
the constant), and how well they sort the events, kit by kit, when fitted on
the other kits alone. Needs numpy.
"""
import csv
import sys

import numpy as np

RIDGE = 1e-2    # a little weight decay keeps rare features from running away


def fit(x, y):
    xb = np.hstack([x, np.ones((len(x), 1))])
    w = np.zeros(xb.shape[1])
    for _ in range(60):     # Newton's method on the regularised log-likelihood
        p = 1 / (1 + np.exp(-xb @ w))
        gradient = xb.T @ (p - y) + RIDGE * w
        hessian = (xb * (p * (1 - p))[:, None]).T @ xb + RIDGE * np.eye(len(w))
        w -= np.linalg.solve(hessian, gradient)
    return w


def odds(x, w):
    return 1 / (1 + np.exp(-(np.hstack([x, np.ones((len(x), 1))]) @ w)))


def main(path):
    rows = list(csv.DictReader(open(path)))
    names = [k for k in rows[0] if k.startswith('x')]
    x = np.array([[float(r[k]) for k in names] for r in rows])
    y = np.array([int(r['stroke']) for r in rows])
    kits = np.array([r['track'].split('/')[0] for r in rows])

    for kit in sorted(set(kits)):
        held = kits == kit
        w = fit(x[~held], y[~held])
        p = odds(x[held], w)
        print(f'{kit}: {np.mean((p > 0.5) == y[held]):.3f} sorted right, log-loss '
              f'{-np.mean(y[held] * np.log(p + 1e-9) + (1 - y[held]) * np.log(1 - p + 1e-9)):.3f}', file=sys.stderr)

    w = fit(x, y)
    print('    ' + ', '.join(f'{v:.3f}f' for v in w))


if __name__ == '__main__':
    main(sys.argv[1])
