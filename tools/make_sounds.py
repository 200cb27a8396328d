#!/usr/bin/env python3
"""Synthesises the game's seven sound clips into assets/Sound/*.wav.

    python3 tools/make_sounds.py [output folder]

Everything is made from scratch with the standard library: wavetable pads, FM plucks and bells,
additive chimes, filtered noise and a small Freeverb-style reverb. The output is deterministic
(fixed noise seeds), 16-bit mono PCM: the two music loops at 44.1 kHz, the effects at 22.05 kHz.

The music loops are rendered on a circular timeline: a note or reverb tail that runs past the end
continues at the beginning, and the LFOs make whole cycles per loop, so each track loops without
a seam when the player repeats it.
"""

import math
import os
import random
import struct
import sys
import wave
from multiprocessing import Pool

MUSIC_RATE = 44100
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


def wavetable(harmonic_amps, size=4096):
    table = [0.0] * (size + 1)
    for k, a in enumerate(harmonic_amps, start=1):
        if a == 0.0:
            continue
        w = TWO_PI * k / size
        for i in range(size):
            table[i] += a * math.sin(w * i)
    peak = max(abs(v) for v in table) or 1.0
    table = [v / peak for v in table]
    table[size] = table[0]
    return table


def pad_voice(freq, seconds, rate, attack, release, amp, table, phase):
    """A sustained wavetable voice with a raised-cosine attack and release after `seconds`."""
    size = len(table) - 1
    total = int((seconds + release) * rate)
    sustain_end = int(seconds * rate)
    attack_n = max(1, int(attack * rate))
    release_n = max(1, total - sustain_end)
    inc = freq * size / rate
    pos = phase * size
    out = [0.0] * total
    for i in range(total):
        if i < attack_n:
            env = 0.5 - 0.5 * math.cos(math.pi * i / attack_n)
        elif i < sustain_end:
            env = 1.0
        else:
            env = 0.5 + 0.5 * math.cos(math.pi * (i - sustain_end) / release_n)
        idx = int(pos)
        frac = pos - idx
        s = table[idx] + (table[idx + 1] - table[idx]) * frac
        out[i] = s * env * amp
        pos += inc
        if pos >= size:
            pos -= size
    return out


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


def feedback_delay(rate, seconds, feedback, wet, damp_cutoff):
    def process(x):
        d = int(seconds * rate)
        buf = [0.0] * d
        a = math.exp(-TWO_PI * damp_cutoff / rate)
        lp = 0.0
        out = [0.0] * len(x)
        j = 0
        for i, v in enumerate(x):
            delayed = buf[j]
            lp = (1.0 - a) * delayed + a * lp
            buf[j] = v + lp * feedback
            out[i] = v + delayed * wet
            j += 1
            if j == d:
                j = 0
        return out

    return process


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
# Music

SOFT_PAD = wavetable([1.0 / k ** 1.7 for k in range(1, 13)])
# Odd-leaning, rounder: the menu pad.
HOLLOW_PAD = wavetable([1.0, 0.08, 0.30, 0.05, 0.12, 0.03, 0.05, 0.0, 0.02])
BASS = wavetable([1.0, 0.45, 0.18, 0.06])


def add_pads(track, chords, chord_seconds, amp, table, rng, attack, release):
    for c, notes in enumerate(chords):
        start = int(round(c * chord_seconds * track.rate))
        for note in notes:
            for cents in (-7.0, 6.0):
                f = midi(note) * 2.0 ** (cents / 1200.0)
                track.add(start, pad_voice(f, chord_seconds, track.rate, attack, release, amp,
                                           table, rng.random()))


def tremolo(samples, cycles, depth):
    n = len(samples)
    return [v * (1.0 - depth + depth * math.cos(TWO_PI * cycles * i / n)) for i, v in
            enumerate(samples)]


def gameplay():
    """Calm D major loop, 80 bpm, 8 bars: pads, a soft FM arpeggio in eighths and a round bass."""
    rate, beat = MUSIC_RATE, 0.75
    bars, chord_bars = 8, 2
    seconds = bars * 4 * beat
    rng = random.Random(11)
    chord_seconds = chord_bars * 4 * beat
    # Dmaj9, Bm9, Gmaj9, Asus2 -> A(add9).
    pads = [[54, 57, 61, 64], [50, 54, 57, 61], [59, 62, 66, 69], [52, 57, 59, 64]]
    bass = [38, 47, 43, 45]
    arp_tones = [
        [62, 66, 69, 73, 76, 78],
        [62, 66, 69, 71, 73, 74],
        [62, 66, 67, 69, 71, 74],
        [61, 64, 69, 71, 73, 76],
    ]
    patterns = [[0, 2, 4, 3, 5, 3, 2, 1], [0, 3, 2, 4, 1, 3, 4, 2]]

    pad_bus = Track(seconds, rate, True)
    add_pads(pad_bus, pads, chord_seconds, 0.055, SOFT_PAD, rng, 1.6, 2.2)
    # The last chord turns from sus2 to its third halfway through.
    resolve = int(round((3 * chord_seconds + chord_seconds / 2) * rate))
    for cents in (-7.0, 6.0):
        f = midi(61) * 2.0 ** (cents / 1200.0)
        pad_bus.add(resolve, pad_voice(f, chord_seconds / 2, rate, 0.8, 2.0, 0.05, SOFT_PAD,
                                       rng.random()))
    pads_out = tremolo(pad_bus.data, 4, 0.12)

    arp_bus = Track(seconds, rate, True)
    for bar in range(bars):
        tones = arp_tones[bar // chord_bars]
        pattern = patterns[bar % 2]
        for step in range(8):
            t = (bar * 4 + step * 0.5) * beat
            accent = 1.0 if step % 4 == 0 else (0.8 if step % 2 == 0 else 0.65)
            amp = 0.16 * accent * (0.95 + 0.1 * rng.random())
            note = tones[pattern[step]]
            arp_bus.add(int(round(t * rate)),
                        fm_voice(midi(note), rate, amp, 0.45, 1.3, 1.0, 1.6))
    arp_out = circular_passes(feedback_delay(rate, 0.75 * beat, 0.38, 0.45, 2500.0),
                              arp_bus.data, True, 0)

    bass_bus = Track(seconds, rate, True)
    for c, note in enumerate(bass):
        for half in range(2):
            t = c * chord_seconds + half * chord_seconds / 2
            bass_bus.add(int(round(t * rate)),
                         pad_voice(midi(note), chord_seconds / 2 - 0.3, rate, 0.08, 0.5, 0.18,
                                   BASS, 0.0))

    mix = [p + a + b for p, a, b in zip(pads_out, arp_out, bass_bus.data)]
    mix = circular_passes(reverb(rate, 0.9), mix, True, 0)
    return normalise(mix, 0.70), rate


def intro():
    """Gentle F major menu loop, 60 bpm, 4 bars: hollow pads, a slow bell tune, quiet plucks."""
    rate, beat = MUSIC_RATE, 1.0
    seconds = 16 * beat
    chord_seconds = 4 * beat
    rng = random.Random(23)
    # Fmaj9, Am7, Dm9, Bbmaj7.
    pads = [[57, 60, 64, 67], [55, 60, 64, 69], [53, 57, 60, 64], [57, 62, 65, 69]]
    bass = [41, 45, 38, 46]
    melody = [(0.0, 72, 1.0), (1.5, 76, 0.6), (2.0, 79, 1.0),
              (4.0, 76, 1.0), (5.5, 72, 0.6), (6.0, 76, 1.0),
              (8.0, 77, 1.0), (9.5, 76, 0.6), (10.0, 74, 0.9), (11.0, 69, 0.7),
              (12.0, 74, 1.0), (14.0, 72, 0.9)]
    plucks = [[60, 64, 67, 72], [60, 64, 67, 69], [57, 60, 64, 65], [58, 62, 65, 69]]

    pad_bus = Track(seconds, rate, True)
    add_pads(pad_bus, pads, chord_seconds, 0.06, HOLLOW_PAD, rng, 1.8, 2.5)
    pads_out = tremolo(pad_bus.data, 4, 0.15)

    lead = Track(seconds, rate, True)
    for t, note, level in melody:
        lead.add(int(round(t * beat * rate)),
                 fm_voice(midi(note), rate, 0.2 * level, 1.1, 1.6, 2.0, 3.0, index_decay=0.25))

    pluck_bus = Track(seconds, rate, True)
    for bar in range(4):
        tones = plucks[bar]
        for step, k in enumerate([0, 2, 1, 3, 2, 1, 3, 2]):
            t = (bar * 4 + step * 0.5) * beat
            pluck_bus.add(int(round(t * rate)),
                          fm_voice(midi(tones[k]), rate, 0.06 * (0.9 + 0.2 * rng.random()), 0.35,
                                   0.9, 1.0, 1.2))
    echo = circular_passes(feedback_delay(rate, 0.75, 0.35, 0.5, 2000.0),
                           [a + b for a, b in zip(lead.data, pluck_bus.data)], True, 0)

    bass_bus = Track(seconds, rate, True)
    for c, note in enumerate(bass):
        bass_bus.add(int(round(c * chord_seconds * rate)),
                     pad_voice(midi(note), chord_seconds - 0.4, rate, 0.3, 0.8, 0.2, BASS, 0.0))

    mix = [p + e + b for p, e, b in zip(pads_out, echo, bass_bus.data)]
    mix = circular_passes(reverb(rate, 1.2, room=0.86), mix, True, 0)
    return normalise(mix, 0.70), rate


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
    "Gameplay": gameplay,
    "Intro": intro,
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
