"""Prints a MIDI file as mido reads it, one event a line with absolute ticks:
a second reader, besides the framework's, for the MIDI export test."""
import sys

try:
    import mido
except ImportError:
    sys.exit("python3-mido is missing: install the packages in scripts/packages.txt")

midi = mido.MidiFile(sys.argv[1])
print("file", midi.type, midi.ticks_per_beat, len(midi.tracks))
for track in midi.tracks:
    tick = 0
    for message in track:
        tick += message.time
        if message.type == "set_tempo":
            print("tempo", tick, message.tempo)
        elif message.type in ("note_on", "note_off"):
            print(message.type, tick, message.channel, message.note, message.velocity)
