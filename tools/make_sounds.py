#!/usr/bin/env python3
"""Synthesises the game's five sound effects into assets/Sound/*.wav.

    python3 tools/make_sounds.py [output folder]

Everything is made from scratch with the standard library: FM plucks and bells,
additive chimes, filtered noise and a small Freeverb-style reverb. The output is deterministic
(fixed noise seeds), 16-bit mono PCM at 22.05 kHz.

The two music tracks are longer and are not kept in the repository: tools/music/make_music.cpp
renders them at build time into the build tree's assets folder.
"""

import math
import os
import random
import struct
import sys
import wave
from multiprocessing import Pool

FX_RATE = 22050
TWO_PI = 2.0 * math.pi


def midi(note):
    return 440.0 * 2.0 ** ((note - 69) / 12.0)


class Track:
    """A mono float timeline. With loop=True, writes past the end wrap to the start."""

    def __init__(self, seconds, rate, loop):
        self.rate = rate
        self.loop = loop
        self.data = [0.0] * int(round(seconds * rate))

    def add(self, start_sample, samples):
        n = len(self.data)
        d = self.data
        if self.loop:
            for i, v in enumerate(samples):
                d[(start_sample + i) % n] += v
        else:
            end = min(n, start_sample + len(samples))
            for i in range(max(0, start_sample), end):
                d[i] += samples[i - start_sample]


def fm_voice(freq, rate, amp, decay, index, ratio, seconds, index_decay=None, attack=0.004,
             vibrato=0.0, glide=0.0):
    """A two-operator FM note: soft electric-piano plucks (ratio 1) and bells (ratio 2 or 3.5).

    The modulation index falls faster than the level, so the note opens bright and mellows.
    `glide` bends the pitch by that many semitones over the note (used by the game-over phrase).
    """
    total = int(seconds * rate)
    index_decay = index_decay or decay * 0.35
    out = [0.0] * total
    car = 0.0
    mod = 0.0
    attack_n = max(1, int(attack * rate))
    tail_n = max(1, int(0.02 * rate))
    for i in range(total):
        t = i / rate
        f = freq * (2.0 ** (glide * t / seconds / 12.0)) if glide else freq
        if vibrato:
            f *= 1.0 + vibrato * math.sin(TWO_PI * 5.0 * t) * min(1.0, t / 0.3)
        env = math.exp(-t / decay)
        if i < attack_n:
            env *= i / attack_n
        if i > total - tail_n:
            env *= (total - i) / tail_n
        idx = index * math.exp(-t / index_decay)
        out[i] = amp * env * math.sin(car + idx * math.sin(mod))
        car += TWO_PI * f / rate
        mod += TWO_PI * f * ratio / rate
    return out


def additive_bell(freq, rate, amp, partials, seconds):
    """A struck bell: (ratio, level, decay) partials; those above 0.45 x rate are dropped."""
    total = int(seconds * rate)
    out = [0.0] * total
    attack_n = max(1, int(0.002 * rate))
    for ratio, level, decay in partials:
        f = freq * ratio
        if f > 0.45 * rate:
            continue
        w = TWO_PI * f / rate
        for i in range(total):
            env = math.exp(-i / (decay * rate))
            if i < attack_n:
                env *= i / attack_n
            out[i] += amp * level * env * math.sin(w * i)
    return out


def one_pole_lowpass(samples, rate, cutoff):
    a = math.exp(-TWO_PI * cutoff / rate)
    y = 0.0
    out = [0.0] * len(samples)
    for i, x in enumerate(samples):
        y = (1.0 - a) * x + a * y
        out[i] = y
    return out


def circular_passes(process, data, loop, tail):
    """Runs a recursive effect in steady state on a loop (twice round, keep the second lap),
    or on a one-shot with `tail` seconds of room for it to ring out."""
    if loop:
        n = len(data)
        wet = process(data + data)
        return wet[n:]
    return process(data + [0.0] * tail)


def reverb(rate, wet, room=0.84, damp=0.25):
    """Four damped combs into two allpasses (the Freeverb layout, one channel)."""
    scale = rate / 44100.0
    comb_lengths = [int(n * scale) for n in (1116, 1188, 1277, 1356)]
    allpass_lengths = [int(n * scale) for n in (556, 441)]

    def process(x):
        n = len(x)
        acc = [0.0] * n
        for length in comb_lengths:
            buf = [0.0] * length
            store = 0.0
            j = 0
            for i in range(n):
                y = buf[j]
                store = y * (1.0 - damp) + store * damp
                buf[j] = x[i] * 0.015 + store * room
                acc[i] += y
                j += 1
                if j == length:
                    j = 0
        for length in allpass_lengths:
            buf = [0.0] * length
            j = 0
            for i in range(n):
                b = buf[j]
                y = -acc[i] + b
                buf[j] = acc[i] + b * 0.5
                acc[i] = y
                j += 1
                if j == length:
                    j = 0
        return [x[i] + acc[i] * wet for i in range(n)]

    return process


def normalise(samples, peak):
    top = max(abs(v) for v in samples) or 1.0
    g = peak / top
    return [v * g for v in samples]


def write_wav(path, samples, rate):
    frames = bytearray()
    for v in samples:
        s = int(round(max(-1.0, min(1.0, v)) * 32767.0))
        frames += struct.pack("<h", s)
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(rate)
        w.writeframes(bytes(frames))


# ---------------------------------------------------------------------------------------------
# Effects


def fade_edges(samples, rate, seconds=0.004):
    """Starts and ends an effect at silence, so it never clicks on or off."""
    n = min(len(samples) // 2, int(seconds * rate))
    start_n = min(n, int(0.001 * rate))
    for i in range(start_n):
        samples[i] *= i / start_n
    for i in range(n):
        samples[len(samples) - 1 - i] *= i / n
    return samples


def click():
    """A soft, short tick: a falling sine blip with a faint overtone."""
    rate = FX_RATE
    total = int(0.06 * rate)
    out = [0.0] * total
    phase = 0.0
    for i in range(total):
        t = i / rate
        f = 1100.0 + 500.0 * math.exp(-t / 0.006)
        env = math.exp(-t / 0.012) * min(1.0, i / (0.001 * rate))
        out[i] = env * (math.sin(phase) + 0.18 * math.sin(2.0 * phase))
        phase += TWO_PI * f / rate
    return normalise(fade_edges(out, rate), 0.55), rate


def line_removed():
    """A bright rising chime, four struck notes 45 ms apart, over a short sparkle of noise."""
    rate = FX_RATE
    seconds = 1.1
    track = Track(seconds, rate, False)
    partials = [(1.0, 1.0, 0.45), (2.0, 0.35, 0.25), (2.76, 0.22, 0.18), (5.4, 0.08, 0.08)]
    for k, note in enumerate([76, 80, 83, 88]):
        track.add(int(k * 0.045 * rate),
                  additive_bell(midi(note), rate, 0.28 + 0.04 * k, partials, seconds - k * 0.045))
    rng = random.Random(5)
    noise = [rng.uniform(-1.0, 1.0) for _ in range(int(0.25 * rate))]
    low = one_pole_lowpass(noise, rate, 3000.0)
    sparkle = [(n - l) * 0.12 * math.exp(-i / (0.06 * rate)) for i, (n, l) in
               enumerate(zip(noise, low))]
    track.add(0, sparkle)
    out = circular_passes(reverb(rate, 0.6), track.data, False, 0)
    return normalise(fade_edges(out, rate), 0.8), rate


def sound_cut():
    """A short soft thud: a body tone dropping in pitch, with a muffled knock on top."""
    rate = FX_RATE
    total = int(0.2 * rate)
    out = [0.0] * total
    phase = 0.0
    rng = random.Random(7)
    noise = one_pole_lowpass([rng.uniform(-1.0, 1.0) for _ in range(total)], rate, 900.0)
    for i in range(total):
        t = i / rate
        f = 95.0 + 130.0 * math.exp(-t / 0.025)
        env = math.exp(-t / 0.045) * min(1.0, i / (0.002 * rate))
        body = math.sin(phase) + 0.35 * math.sin(2.0 * phase) + 0.12 * math.sin(3.0 * phase)
        knock = noise[i] * 2.5 * math.exp(-t / 0.012)
        out[i] = env * body + knock
        phase += TWO_PI * f / rate
    out = one_pole_lowpass(out, rate, 2500.0)
    mean = sum(out) / len(out)
    out = [v - mean for v in out]
    return normalise(fade_edges(out, rate, 0.02), 0.85), rate


def peace_lands():
    """A quick swish: noise through a resonant band-pass sweeping upward, swelling and fading."""
    rate = FX_RATE
    seconds = 0.22
    total = int(seconds * rate)
    rng = random.Random(3)
    low = band = 0.0
    q = 0.35
    out = [0.0] * total
    for i in range(total):
        x = i / total
        centre = 500.0 * (3500.0 / 500.0) ** x
        f = 2.0 * math.sin(math.pi * centre / rate)
        n = rng.uniform(-1.0, 1.0)
        high = n - low - q * band
        band += f * high
        low += f * band
        env = math.sin(math.pi * min(1.0, x / 0.35) / 2.0) ** 2 if x < 0.35 else \
            math.cos(math.pi / 2.0 * (x - 0.35) / 0.65) ** 2
        out[i] = band * env
    return normalise(fade_edges(out, rate), 0.6), rate


def fail_level():
    """A descending minor phrase, C5 G4 Eb4 and a long D4 that sags and wavers, softly echoed."""
    rate = FX_RATE
    seconds = 3.0
    track = Track(seconds, rate, False)
    phrase = [(0.0, 72, 0.5, 0.0), (0.28, 67, 0.5, 0.0), (0.56, 63, 0.5, 0.0),
              (0.9, 62, 1.6, -0.6)]
    for start, note, length, glide in phrase:
        long_note = length > 1.0
        voice = fm_voice(midi(note), rate, 0.35, 0.9 if long_note else 0.35, 1.1, 1.0,
                         length + 0.4, index_decay=0.2, vibrato=0.006 if long_note else 0.0,
                         glide=glide)
        sub = fm_voice(midi(note - 12), rate, 0.12, 0.9 if long_note else 0.3, 0.4, 1.0,
                       length + 0.4, glide=glide)
        track.add(int(start * rate), [a + b for a, b in zip(voice, sub)])
    out = circular_passes(reverb(rate, 0.7), track.data, False, 0)
    return normalise(fade_edges(out, rate, 0.05), 0.75), rate


CLIPS = {
    "clickmenus": click,
    "lineremoved": line_removed,
    "soundcut": sound_cut,
    "peacelands": peace_lands,
    "FailLevel": fail_level,
}


def render(job):
    name, folder = job
    samples, rate = CLIPS[name]()
    path = os.path.join(folder, name + ".wav")
    write_wav(path, samples, rate)
    return path, len(samples) / rate


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "assets", "Sound")
    os.makedirs(folder, exist_ok=True)
    with Pool(len(CLIPS)) as pool:
        for path, seconds in pool.map(render, [(name, folder) for name in CLIPS]):
            print(f"{os.path.relpath(path)}: {seconds:.2f} s")


if __name__ == "__main__":
    main()
