#!/usr/bin/env python3
"""Tables of the threshold suggestion's results on a kit-track set.

    summarize.py SUGGEST.csv [SWEEP.csv]

SUGGEST.csv is `vembrik-suggest-eval suggest` output, SWEEP.csv that of
`vembrik-suggest-eval sweep` (the best setting per track, optional). Prints,
per kind of track and pooled, the F1 of the played hits within ±10 ms
(2·right / (2·right + false + missed), the counts summed over the tracks):
with the default settings, with the suggestion applied, and with the best of
the sweep; then the tracks where the suggestion lost more than 0.03 against
the default, and the linked sets rendered linked.
"""
import collections
import csv
import sys


def counts(text):
    right, false, missed = (int(v) for v in text.split('/'))
    return right, false, missed


def pooled(scores):
    right = sum(s[0] for s in scores)
    wrong = sum(s[1] + s[2] for s in scores)
    return 2 * right / (2 * right + wrong) if right + wrong else 1.0


def main(suggest_path, sweep_path=None):
    rows = list(csv.DictReader(open(suggest_path)))
    best = {}
    if sweep_path:
        for r in csv.DictReader(open(sweep_path)):
            best[r['track']] = counts(r['best_counts'])

    by_kind = collections.defaultdict(list)
    for r in rows:
        by_kind[r['kind']].append(r)

    print('| kind of track | tracks | default | suggested | best per track | lost > 0.03 |')
    print('|---|---|---|---|---|---|')
    everything = []
    for kind in sorted(by_kind):
        group = by_kind[kind]
        everything += group
        default = pooled([counts(r['counts'].split()[0]) for r in group])
        suggested = pooled([counts(r['counts'].split()[1]) for r in group])
        top = pooled([best[r['track']] for r in group]) if all(r['track'] in best for r in group) else None
        lost = sum(1 for r in group if float(r['suggested']) < float(r['default']) - 0.03)
        print(f'| {kind} | {len(group)} | {default:.3f} | {suggested:.3f} | {"" if top is None else f"{top:.3f}"} | {lost} |')
    default = pooled([counts(r['counts'].split()[0]) for r in everything])
    suggested = pooled([counts(r['counts'].split()[1]) for r in everything])
    top = pooled([best[r['track']] for r in everything]) if all(r['track'] in best for r in everything) else None
    lost = [r for r in everything if float(r['suggested']) < float(r['default']) - 0.03]
    print(f'| **all** | {len(everything)} | {default:.3f} | **{suggested:.3f}** | {"" if top is None else f"{top:.3f}"} | {len(lost)} |')

    if lost:
        print()
        for r in lost:
            print(f'- {r["track"]}: default {r["default"]}, suggested {r["suggested"]} ({r["options"]})')

    linked = [r for r in rows if r['linked_default']]
    if linked:
        print()
        print('Linked sets, rendered linked ("Hard"):')
        print()
        print('| track | alone: default | alone: own suggestion | linked: default | linked: each track\'s own suggestion | linked: kit suggestion |')
        print('|---|---|---|---|---|---|')
        for r in linked:
            print(f'| {r["track"]} | {r["default"]} | {r["suggested"]} | {r["linked_default"]} | {r["linked_single_suggestions"]} | {r["linked_suggested"]} |')
        totals = [pooled([counts(r['counts'].split()[k]) for r in linked]) for k in range(5)]
        print(f'| **pooled** | {totals[0]:.3f} | {totals[1]:.3f} | {totals[2]:.3f} | {totals[3]:.3f} | **{totals[4]:.3f}** |')


if __name__ == '__main__':
    main(*sys.argv[1:3])
