"""The pack's background music: a short melody that loops without a click at its seam.

Every tone in a loop (the melody's notes and the drone under them) runs a whole number of periods
over the loop's length, and every note's envelope starts and ends at zero with zero slope, so the
loop's last sample leads into its first exactly as any sample leads into the next: the waveform
and its slope are continuous across the seam. The drone plays through the seam, so the loop does
not fade to silence there either.
"""

import array
import math
import sys
import wave

# Samples per second of the music: the asset tool's rate for every sound.
SAMPLE_RATE = 22050
SHORT_SCALE = 32767
# The melody, one note per beat, in semitones above the loop's base pitch (a pentatonic figure).
MELODY_SEMITONES = (0, 4, 7, 12, 9, 7, 4, 2)
MELODY_LEVEL = 0.3
# Each note rises over this fraction of its beat and dies away over the rest.
ATTACK_FRACTION = 0.04
# The drone under the melody: (pitch as a fraction of the base, level), the root an octave down
# and the fifth between; levels and melody together stay well below full scale.
DRONE = ((0.5, 0.12), (0.75, 0.12))


def note_envelope(length):
    """A note's loudness over its beat: 0 with slope 0 at both ends, a quick rise, a long fall."""
    attack = max(1, int(length * ATTACK_FRACTION))
    rise = [math.sin(0.5 * math.pi * u / attack) ** 2 for u in range(attack)]
    fall = [0.5 + 0.5 * math.cos(math.pi * u / (length - attack)) for u in range(length - attack)]
    return rise + fall


def loop_samples(base_hz, milliseconds):
    """The loop's 16-bit mono samples at SAMPLE_RATE, one loop long (the seam is after the last)."""
    count = SAMPLE_RATE * milliseconds // 1000
    if count < len(MELODY_SEMITONES) * 2 or base_hz <= 0:
        raise ValueError("a music loop needs a pitch and room for its notes (%g Hz, %d ms)" % (base_hz, milliseconds))
    # One period of a sine over the whole loop: a tone of k periods per loop reads it at k * t.
    table = [math.sin(2.0 * math.pi * t / count) for t in range(count)]

    def periods(hz):
        return max(1, round(hz * count / SAMPLE_RATE))

    (low, low_scale), (fifth, fifth_scale) = ((periods(base_hz * ratio), SHORT_SCALE * level) for ratio, level in DRONE)
    melody_scale = SHORT_SCALE * MELODY_LEVEL
    # The melody note and its loudness at every sample, beat after beat.
    notes, envelopes = [], []
    beats = len(MELODY_SEMITONES)
    for beat, semitones in enumerate(MELODY_SEMITONES):
        length = count * (beat + 1) // beats - count * beat // beats
        notes += [periods(base_hz * 2.0 ** (semitones / 12.0))] * length
        envelopes += note_envelope(length)
    return [round(low_scale * table[(low * t) % count] + fifth_scale * table[(fifth * t) % count]
                  + melody_scale * envelope * table[(note * t) % count])
            for t, note, envelope in zip(range(count), notes, envelopes)]


def write_wav(path, samples):
    """Writes 16-bit mono samples at SAMPLE_RATE as a WAV file (handed to the asset tool to encode)."""
    data = array.array("h", samples)
    if sys.byteorder != "little":
        data.byteswap()
    with wave.open(path, "wb") as f:
        f.setnchannels(1)
        f.setsampwidth(2)
        f.setframerate(SAMPLE_RATE)
        f.writeframes(data.tobytes())
