#!/usr/bin/python3
"""Writes the sound files the audio tests read into the folder given as the only argument.

Written with Python's own wave module (and plain struct packing for the files it cannot
write), independently of the engine's reader, so that a mistake on one side shows up.
"""
import math
import os
import struct
import sys
import wave


def tone(frequency, rate, frames, channels, width, amplitude=0.5):
    """Little-endian sample bytes of a sine tone; 8-bit samples are unsigned as WAV stores them."""
    out = bytearray()
    for i in range(frames):
        value = amplitude * math.sin(2 * math.pi * frequency * i / rate)
        for _ in range(channels):
            if width == 1:
                out += struct.pack('<B', int(round(128 + 127 * value)))
            elif width == 2:
                out += struct.pack('<h', int(round(32767 * value)))
            else:
                out += int(round(8388607 * value)).to_bytes(3, 'little', signed=True)
    return bytes(out)


def write_wav(path, rate, frames, channels, width, frequency=440.0, amplitude=0.5):
    with wave.open(path, 'wb') as w:
        w.setnchannels(channels)
        w.setsampwidth(width)
        w.setframerate(rate)
        w.writeframes(tone(frequency, rate, frames, channels, width, amplitude))


def write_aiff_16_mono(path, rate_bytes, frames):
    """A big-endian 16-bit AIFF; the rate is given as its 80-bit extended float bytes."""
    samples = struct.pack('>%dh' % frames, *([1000] * frames))
    comm = struct.pack('>hIh', 1, frames, 16) + rate_bytes
    ssnd = struct.pack('>II', 0, 0) + samples
    body = b'AIFF' + b'COMM' + struct.pack('>I', len(comm)) + comm + b'SSND' + struct.pack('>I', len(ssnd)) + ssnd
    with open(path, 'wb') as f:
        f.write(b'FORM' + struct.pack('>I', len(body)) + body)


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    rate = 22050
    frames = 4410
    for channels in (1, 2):
        for width in (1, 2):
            name = 'tone_%d_%s.wav' % (width * 8, 'mono' if channels == 1 else 'stereo')
            write_wav(os.path.join(out, name), rate, frames, channels, width)
    write_wav(os.path.join(out, 'tone_24.wav'), rate, frames, 1, 3)
    write_wav(os.path.join(out, 'CAPITALS.WAV'), rate, frames, 1, 1)
    write_wav(os.path.join(out, 'noextension'), rate, frames, 2, 1)
    # Exactly one second of 16-bit mono at 44100 Hz: 88200 bytes.
    write_wav(os.path.join(out, 'second.wav'), 44100, 44100, 1, 2)
    # Tones the output checks look for.
    write_wav(os.path.join(out, 'tone440.wav'), 44100, 44100, 1, 2, frequency=440.0, amplitude=0.8)
    write_wav(os.path.join(out, 'music660.wav'), 44100, 11025, 2, 2, frequency=660.0, amplitude=0.8)
    # A short clip for the music channel's loop count.
    write_wav(os.path.join(out, 'short_music.wav'), 44100, 4410, 2, 2, frequency=330.0)

    # A header that claims a million bytes of samples where the file holds 100.
    with open(os.path.join(out, 'tone_16_mono.wav'), 'rb') as f:
        good = f.read()
    data_at = good.index(b'data')
    lying = good[:data_at + 4] + struct.pack('<I', 1000000) + good[data_at + 8:data_at + 8 + 100]
    with open(os.path.join(out, 'lying_size.wav'), 'wb') as f:
        f.write(lying)
    # A RIFF header cut inside its format chunk.
    with open(os.path.join(out, 'cut_header.wav'), 'wb') as f:
        f.write(good[:30])
    # Bytes that are no sound file at all.
    with open(os.path.join(out, 'garbage.wav'), 'wb') as f:
        f.write(bytes((i * 37 + 11) % 256 for i in range(512)))
    # 44100 Hz as an 80-bit extended float.
    write_aiff_16_mono(os.path.join(out, 'bigendian'), bytes.fromhex('400EAC44000000000000'), 1000)


if __name__ == '__main__':
    main()
