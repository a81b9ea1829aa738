#!/usr/bin/env python3
"""A two-hour 48 kHz recording through vembrik-render: time and peak memory.

    python3 scripts/long_render_bench.py build/tools/vembrik-render [FOLDER]

Writes a sparse 16-bit mono WAV of two hours (silence that takes no disk,
with a decaying burst every 10 s) and a one-sample-set, renders it with the
hits written, and prints the wall and processor time and the renderer's peak
resident memory. The output (2.8 GB of 32-bit float stereo) is deleted.
"""
import math
import os
import resource
import struct
import subprocess
import sys
import time

RATE = 48000
FRAMES = 2 * 3600 * RATE


def wav_header(frames):
    data = frames * 2
    return (b'RIFF' + struct.pack('<I', 36 + data) + b'WAVEfmt ' + struct.pack('<IHHIIHH', 16, 1, 1, RATE, RATE * 2, 2, 16)
            + b'data' + struct.pack('<I', data))


def main(render, folder):
    os.makedirs(folder, exist_ok=True)
    track, sample = os.path.join(folder, 'two-hours.wav'), os.path.join(folder, 'sample.wav')
    out, hits = os.path.join(folder, 'out.wav'), os.path.join(folder, 'hits.csv')
    burst = b''.join(struct.pack('<h', int(20000 * math.sin(i * 0.3) * math.exp(-i / 240))) for i in range(2400))
    with open(track, 'wb') as f:
        f.write(wav_header(FRAMES))
        for t in range(0, FRAMES, RATE * 10):
            f.seek(44 + t * 2)
            f.write(burst)
        f.seek(44 + FRAMES * 2 - 2)
        f.write(b'\0\0')
    with open(sample, 'wb') as f:
        f.write(wav_header(480) + struct.pack('<h', 16000) * 480)

    started = time.time()
    run = subprocess.run([render, '--quiet', '--sample', sample, '--hits', hits, track, out], capture_output=True, text=True)
    wall = time.time() - started
    usage = resource.getrusage(resource.RUSAGE_CHILDREN)
    print(run.stdout.strip(), run.stderr.strip())
    print(f'exit {run.returncode}; wall {wall:.1f} s, user {usage.ru_utime:.1f} s, system {usage.ru_stime:.1f} s; '
          f'peak {usage.ru_maxrss / 1024:.0f} MB; output {os.path.getsize(out) / 1e9:.2f} GB')
    # Two channels of 32-bit float for every input sample, and a header.
    print('the output holds every input sample' if os.path.getsize(out) // 8 - FRAMES in range(0, 32) else 'the output is the WRONG length')
    for f in (track, out):
        os.remove(f)


if __name__ == '__main__':
    main(sys.argv[1], sys.argv[2] if len(sys.argv) > 2 else '/tmp/vembrik-long-render')
