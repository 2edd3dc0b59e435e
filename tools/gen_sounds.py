#!/usr/bin/env python3
"""Synthesises the game's sound clips into content/Sounds/ as 16-bit mono WAV.

Every clip is built from a small recipe (envelopes, noise bursts, filtered
noise, sine and square sweeps, plucked strings) with its own fixed seed, and
peak-normalised to about -6 dBFS so that several can play at once without
clipping. Clips are named <group>_<n>.wav; the game picks one of a group at
random. Output is byte-identical on every run.

    python3 tools/gen_sounds.py            # writes content/Sounds/
    python3 tools/gen_sounds.py --out DIR  # writes elsewhere
"""

import argparse
import math
import os
import random
import struct
import wave

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
DEFAULT_OUT = os.path.join(ROOT, "content", "Sounds")

SFX_RATE = 44100
MUSIC_RATE = 22050  # the loop is long; half the rate keeps the folder small
PEAK_DB = -6.0
TAU = 2 * math.pi


# --------------------------------------------------------------------------
# Building blocks. A signal is a plain list of floats at a given rate.

def silence(seconds, rate):
    return [0.0] * int(round(seconds * rate))


def add(dst, src, at=0, gain=1.0, wrap=False):
    """Mixes src into dst starting at sample index at; with wrap the tail
    comes round to the start (seamless loops)."""
    n = len(dst)
    for i, v in enumerate(src):
        j = at + i
        if wrap:
            j %= n
        elif j >= n:
            break
        dst[j] += v * gain
    return dst


def exp_env(n, rate, tau, attack=0.0):
    """Fast linear attack then exponential decay with time constant tau."""
    a = max(1, int(attack * rate))
    out = []
    for i in range(n):
        t = i / rate
        g = math.exp(-max(0.0, t - attack) / tau)
        if i < a:
            g *= i / a
        out.append(g)
    return out


def ar_env(n, rate, attack, release):
    """Attack then release to zero at the end, with smooth (sine) shapes."""
    a = max(1, int(attack * rate))
    r = max(1, int(release * rate))
    out = []
    for i in range(n):
        g = 1.0
        if i < a:
            g = math.sin(0.5 * math.pi * i / a) ** 2
        if i > n - r:
            g *= math.sin(0.5 * math.pi * max(0, n - i) / r) ** 2
        out.append(g)
    return out


def sweep(n, rate, f0, f1, shape="sine", curve=1.0):
    """An oscillator whose frequency glides from f0 to f1 (exponentially when
    curve is 1, which sounds even to the ear)."""
    out, phase = [], 0.0
    for i in range(n):
        x = i / max(1, n - 1)
        f = f0 * (f1 / f0) ** (x ** curve)
        phase += f / rate
        ph = phase % 1.0
        if shape == "sine":
            out.append(math.sin(TAU * ph))
        elif shape == "square":
            # a few odd harmonics only: a soft square with no harsh aliasing
            out.append(sum(math.sin(TAU * ph * k) / k for k in (1, 3, 5, 7)) * 0.9)
        elif shape == "triangle":
            out.append(1 - 4 * abs(ph - 0.5))
        elif shape == "saw":
            out.append(2 * ph - 1)
    return out


def noise(n, rng):
    return [rng.uniform(-1.0, 1.0) for _ in range(n)]


def lowpass(x, rate, fc):
    a = 1 - math.exp(-TAU * fc / rate)
    y, out = 0.0, []
    for v in x:
        y += a * (v - y)
        out.append(y)
    return out


def highpass(x, rate, fc):
    low = lowpass(x, rate, fc)
    return [v - l for v, l in zip(x, low)]


def bandpass(x, rate, centre, q=2.0):
    """State-variable filter; centre may be a number or a per-sample list, so
    the band can sweep (a blade cutting the air)."""
    low = band = 0.0
    out = []
    damp = 1.0 / q
    for i, v in enumerate(x):
        fc = centre[i] if isinstance(centre, list) else centre
        f = 2 * math.sin(math.pi * min(fc, rate / 6) / rate)
        high = v - low - damp * band
        band += f * high
        low += f * band
        out.append(band)
    return out


def mul(a, b):
    return [x * y for x, y in zip(a, b)]


def pluck(freq, seconds, rate, rng, decay=3.0):
    """A plucked string: harmonics that fade faster the higher they are, each
    with a slightly random strength so no two plucks are identical."""
    n = int(seconds * rate)
    out = [0.0] * n
    k = 1
    while k <= 10 and k * freq < rate / 2.5:
        amp = rng.uniform(0.8, 1.2) / k ** 1.3
        rate_k = decay * (1 + 0.6 * (k - 1))
        step = TAU * k * freq / rate
        for i in range(n):
            out[i] += amp * math.sin(step * i) * math.exp(-rate_k * i / rate)
        k += 1
    return out


def normalise(x, peak_db=PEAK_DB):
    peak = max(abs(v) for v in x) or 1.0
    g = 10 ** (peak_db / 20) / peak
    return [v * g for v in x]


def fade(x, rate, fade_in=0.002, fade_out=0.01):
    n = len(x)
    a, r = max(1, int(fade_in * rate)), max(1, int(fade_out * rate))
    out = list(x)
    for i in range(min(a, n)):
        out[i] *= i / a
    for i in range(min(r, n)):
        out[n - 1 - i] *= i / r
    return out


def write_wav(path, x, rate):
    frames = struct.pack("<%dh" % len(x), *(max(-32767, min(32767, int(round(v * 32767)))) for v in x))
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(rate)
        w.writeframes(frames)


# --------------------------------------------------------------------------
# Recipes

def error_buzz(rng, rate):
    """Two soft low buzzes, the second lower: a refusal, not an alarm."""
    out = silence(0.3, rate)
    for at, f0, f1 in ((0.0, 180, 170), (0.14, 142, 130)):
        n = int(0.11 * rate)
        tone = [a + 0.45 * b + 0.2 * c for a, b, c in zip(sweep(n, rate, f0, f1), sweep(n, rate, 2 * f0, 2 * f1),
                                                           sweep(n, rate, 3 * f0, 3 * f1))]
        # a fast flutter in the level is what makes it a buzz rather than a beep
        flutter = [0.7 + 0.3 * math.sin(TAU * 42 * i / rate) for i in range(n)]
        tone = lowpass(mul(tone, flutter), rate, 1200)
        add(out, mul(tone, ar_env(n, rate, 0.008, 0.05)), int(at * rate))
    return fade(out, rate)


def click(rng, rate, freq, drop, tau, length):
    """A UI tap: a short pitched blip over a tick of bright noise."""
    n = int(length * rate)
    blip = mul(sweep(n, rate, freq, freq * drop), exp_env(n, rate, tau, 0.0005))
    tick = mul(highpass(noise(n, rng), rate, 3000), exp_env(n, rate, 0.0015))
    out = [b + 0.35 * t for b, t in zip(blip, tick)]
    return fade(out, rate, 0.0005, 0.004)


def sword_hit(rng, rate, base):
    """Metal on metal: inharmonic ringing partials (slightly detuned pairs beat
    like a real blade), a bright strike transient and a low thud."""
    length = 0.62
    n = int(length * rate)
    out = silence(length, rate)
    partials = [(1.0, 1.0, 0.32), (2.41, 0.65, 0.2), (3.93, 0.45, 0.14),
                (5.37, 0.32, 0.1), (6.94, 0.22, 0.07), (8.6, 0.14, 0.05)]
    for ratio, amp, tau in partials:
        f = base * ratio * rng.uniform(0.985, 1.015)
        for detune in (1.0, 1.0 + rng.uniform(0.002, 0.006)):
            tone = sweep(n, rate, f * detune, f * detune * 0.998)
            add(out, mul(tone, exp_env(n, rate, tau, 0.0008)), 0, 0.5 * amp)
    strike = highpass(noise(int(0.03 * rate), rng), rate, 2500)
    add(out, mul(strike, exp_env(len(strike), rate, 0.006)), 0, 0.9)
    m = int(0.18 * rate)
    thud = mul(sweep(m, rate, 120, 55, curve=0.5), exp_env(m, rate, 0.05, 0.002))
    body = mul(lowpass(noise(m, rng), rate, 350), exp_env(m, rate, 0.03))
    add(out, thud, 0, 0.8)
    add(out, body, 0, 1.2)
    return fade(out, rate, 0.0005, 0.03)


def swoosh(rng, rate, length, lo, hi):
    """Air parted by a blade: noise through a band that rises and falls, louder
    in the middle of the swing."""
    n = int(length * rate)
    peak_at = 0.42
    centre, env = [], []
    for i in range(n):
        x = i / (n - 1)
        bell = math.exp(-((x - peak_at) / 0.2) ** 2)
        centre.append(lo * (hi / lo) ** bell)
        env.append(bell ** 1.3)
    src = lowpass(noise(n, rng), rate, 4500)
    # two passes through the band: steeper skirts, less hiss
    a = bandpass(bandpass(src, rate, centre, q=3.0), rate, centre, q=3.0)
    upper = [c * 1.7 for c in centre]
    b = bandpass(bandpass(src, rate, upper, q=4.0), rate, upper, q=4.0)
    out = [(u + 0.35 * v) * e for u, v, e in zip(a, b, env)]
    return fade(out, rate, 0.005, 0.02)


def death_grunt(rng, rate, f0, f1, vowel):
    """A short voiced grunt (a buzzing source through two vowel formants)
    followed by the thud of the body meeting the ground."""
    length = 0.55
    out = silence(length, rate)
    n = int(0.26 * rate)
    src = sweep(n, rate, f0, f1, "saw", curve=0.7)
    # a little roughness in the voice
    src = [s + 0.15 * r for s, r in zip(src, lowpass(noise(n, rng), rate, 900))]
    f1_, f2_ = vowel
    voice = [a + 0.6 * b for a, b in zip(bandpass(src, rate, f1_, 4.0), bandpass(src, rate, f2_, 5.0))]
    voice = lowpass(voice, rate, 2200)
    env = [g * (1 - 0.5 * (i / n)) for i, g in enumerate(ar_env(n, rate, 0.018, 0.12))]
    add(out, mul(voice, env), 0, 1.0)
    at = int(0.24 * rate)
    m = int(0.3 * rate)
    thud = mul(sweep(m, rate, 85, 42, curve=0.5), exp_env(m, rate, 0.07, 0.003))
    dust = mul(lowpass(noise(m, rng), rate, 280), exp_env(m, rate, 0.05, 0.002))
    add(out, thud, at, 0.9)
    add(out, dust, at, 1.4)
    return fade(out, rate, 0.002, 0.04)


def note_freq(name):
    """'C4', 'F#3', 'Bb4' -> Hz (A4 = 440)."""
    steps = {"C": -9, "D": -7, "E": -5, "F": -4, "G": -2, "A": 0, "B": 2}
    semis = steps[name[0]]
    rest = name[1:]
    if rest[0] == "#":
        semis, rest = semis + 1, rest[1:]
    elif rest[0] == "b":
        semis, rest = semis - 1, rest[1:]
    return 440.0 * 2 ** ((semis + 12 * (int(rest) - 4)) / 12)


def menu_loop(rng, rate):
    """Four bars at 120 bpm (exactly 8 s): I-vi-IV-V in C with a soft pad, a
    plucked arpeggio, a walking bass, a bell melody and a light shaker. Every
    tail wraps round to the start, so the loop has no seam."""
    bpm = 120
    beat = 60.0 / bpm
    bars = [("C3", ["C4", "E4", "G4"]), ("A2", ["A3", "C4", "E4"]),
            ("F2", ["F3", "A3", "C4"]), ("G2", ["G3", "B3", "D4"])]
    total = int(round(16 * beat * rate))
    out = [0.0] * total

    def at(beats):
        return int(round(beats * beat * rate))

    for b, (root, chord) in enumerate(bars):
        start = b * 4
        # pad: the triad as gentle sines, swelling over the bar
        n = at(4.4)
        env = ar_env(n, rate, 0.5, 1.2)
        for k, name in enumerate(chord):
            f = note_freq(name)
            tone = sweep(n, rate, f, f)
            tone2 = sweep(n, rate, f * 1.003, f * 1.003)
            add(out, mul([(x + y) * 0.5 for x, y in zip(tone, tone2)], env), at(start), 0.07, wrap=True)
        # bass: root on 1 and 3, fifth on the "and" of 4
        rf = note_freq(root)
        for beat_at, f, dur in ((0, rf, 1.8), (2, rf, 1.4), (3.5, rf * 1.5, 0.45)):
            m = at(dur)
            tone = lowpass(sweep(m, rate, f, f, "triangle"), rate, 700)
            add(out, mul(tone, ar_env(m, rate, 0.01, dur * 0.6)), at(start + beat_at), 0.32, wrap=True)
        # arpeggio: eighth notes up and down the chord, an octave above
        pattern = [0, 1, 2, 3, 2, 1, 2, 1]
        notes = [note_freq(c) * 2 for c in chord] + [note_freq(chord[0]) * 4]
        for i, idx in enumerate(pattern):
            s = pluck(notes[idx], 0.9, rate, rng)
            add(out, fade(s, rate, 0.001, 0.2), at(start + i * 0.5), 0.16 if i % 2 == 0 else 0.11, wrap=True)
        # shaker on the off-beats
        for i in range(4):
            m = at(0.12)
            sh = mul(highpass(noise(m, rng), rate, 5000), exp_env(m, rate, 0.02, 0.004))
            add(out, sh, at(start + i + 0.5), 0.05, wrap=True)

    melody = [("E5", 0, 1), ("D5", 1, 0.5), ("C5", 1.5, 0.5), ("G4", 2, 1), ("C5", 3, 1),
              ("A4", 4, 1), ("C5", 5, 1), ("E5", 6, 2),
              ("F5", 8, 1), ("E5", 9, 0.5), ("D5", 9.5, 0.5), ("C5", 10, 1), ("A4", 11, 1),
              ("B4", 12, 1), ("D5", 13, 1), ("G5", 14, 1.5)]
    for name, beat_at, dur in melody:
        f = note_freq(name)
        m = at(dur + 1.2)
        bell = [a + 0.25 * b for a, b in zip(sweep(m, rate, f, f), sweep(m, rate, f * 2.01, f * 2.01))]
        add(out, mul(bell, exp_env(m, rate, 0.35 + 0.2 * dur, 0.006)), at(beat_at), 0.13, wrap=True)
    return out


def thud(rng, rate, f0, f1, length, body_fc=320, body=1.0, tau=0.06):
    """A low knock: a falling sine with a puff of low noise."""
    n = int(length * rate)
    out = mul(sweep(n, rate, f0, f1, curve=0.5), exp_env(n, rate, tau, 0.002))
    dust = mul(lowpass(noise(n, rng), rate, body_fc), exp_env(n, rate, tau * 0.7, 0.001))
    return fade([a + body * 1.4 * b for a, b in zip(out, dust)], rate, 0.001, 0.02)


def crunch(rng, rate, length, fc, q=1.5, tau=0.02):
    """Short filtered noise: grass under a boot, flesh under a blow."""
    n = int(length * rate)
    x = bandpass(noise(n, rng), rate, fc, q)
    return fade(mul(x, exp_env(n, rate, tau, 0.002)), rate, 0.001, 0.01)


def clang(rng, rate, base, length=0.35):
    out = sword_hit(rng, rate, base)
    n = int(length * rate)
    return fade(mul(out[:n], exp_env(n, rate, length / 3)), rate, 0.0005, 0.02)


def grunt(rng, rate, f0, f1, vowel, length=0.22):
    n = int(length * rate)
    src = sweep(n, rate, f0, f1, "saw", curve=0.7)
    src = [s + 0.2 * r for s, r in zip(src, lowpass(noise(n, rng), rate, 900))]
    v = [a + 0.6 * b for a, b in zip(bandpass(src, rate, vowel[0], 4.0), bandpass(src, rate, vowel[1], 5.0))]
    return fade(mul(lowpass(v, rate, 2200), ar_env(n, rate, 0.015, length * 0.5)), rate, 0.002, 0.03)


def tones(rng, rate, notes, step, dur, shape="sine", gain=1.0, bright=0.3):
    """A little melody of notes (names), step seconds apart."""
    total = step * (len(notes) - 1) + dur
    out = silence(total + 0.05, rate)
    for i, name in enumerate(notes):
        f = note_freq(name)
        n = int(dur * rate)
        t = [a + bright * b for a, b in zip(sweep(n, rate, f, f, shape), sweep(n, rate, 2 * f, 2 * f))]
        add(out, mul(t, ar_env(n, rate, 0.006, dur * 0.7)), int(i * step * rate), gain)
    return fade(out, rate)


def horn(rng, rate, notes, step, dur):
    """A brass call: a saw through a soft low-pass, with a little vibrato."""
    total = step * (len(notes) - 1) + dur
    out = silence(total + 0.05, rate)
    for i, name in enumerate(notes):
        f = note_freq(name)
        n = int(dur * rate)
        ph, tone = 0.0, []
        for k in range(n):
            ff = f * (1 + 0.006 * math.sin(TAU * 5.5 * k / rate))
            ph += ff / rate
            tone.append(2 * (ph % 1.0) - 1)
        tone = lowpass(lowpass(tone, rate, 1400), rate, 2400)
        add(out, mul(tone, ar_env(n, rate, 0.04, dur * 0.4)), int(i * step * rate), 0.8)
    return fade(out, rate)


def jingle(rng, rate, count, length=0.5):
    """Coins: bright inharmonic plucks scattered over the first third."""
    out = silence(length, rate)
    for i in range(count):
        f = rng.uniform(2600, 4200)
        n = int(0.18 * rate)
        ping = [a + 0.5 * b for a, b in zip(sweep(n, rate, f, f), sweep(n, rate, f * 2.76, f * 2.76))]
        add(out, mul(ping, exp_env(n, rate, 0.035, 0.0005)), int(rng.uniform(0, length * 0.35) * rate), 0.5)
    return fade(out, rate)


def rustle(rng, rate, length):
    """Paper unrolling: crackly noise in bursts."""
    n = int(length * rate)
    x = highpass(noise(n, rng), rate, 1800)
    env = []
    level = 0.0
    for i in range(n):
        if rng.random() < 0.0016:
            level = rng.uniform(0.4, 1.0)
        level *= 0.9994
        env.append(level)
    x = mul(x, env)
    return fade(mul(x, ar_env(n, rate, 0.03, length * 0.4)), rate, 0.003, 0.05)


def rumble(rng, rate, length, fc=180, crumble=True):
    n = int(length * rate)
    low = mul(lowpass(lowpass(noise(n, rng), rate, fc), rate, fc), ar_env(n, rate, 0.01, length * 0.8))
    out = [v * 3.0 for v in low]
    if crumble:
        for i in range(14):
            at = int(rng.uniform(0.02, length * 0.7) * rate)
            c = crunch(rng, rate, 0.08, rng.uniform(900, 2500), 2.0, 0.015)
            add(out, c, at, rng.uniform(0.3, 0.7))
    return fade(out, rate, 0.002, 0.1)


def crack(rng, rate, length):
    """Wood giving way: a sharp snap, splinters, then the crash."""
    out = silence(length, rate)
    snap = crunch(rng, rate, 0.05, 2200, 1.2, 0.008)
    add(out, snap, 0, 1.5)
    for i in range(10):
        add(out, crunch(rng, rate, 0.06, rng.uniform(700, 1600), 2.5, 0.02), int(rng.uniform(0.03, 0.4) * rate), 0.5)
    add(out, thud(rng, rate, 110, 50, 0.4), int(0.08 * rate), 0.8)
    return fade(out, rate, 0.001, 0.08)


def twang(rng, rate, f):
    n = int(0.35 * rate)
    string = pluck(f, 0.35, rate, rng, decay=9.0)
    air = swoosh(rng, rate, 0.25, 500, 2400)
    out = silence(0.4, rate)
    add(out, string, 0, 1.0)
    add(out, air, int(0.02 * rate), 0.5)
    return fade(out, rate, 0.0005, 0.03)


def creak(rng, rate, length):
    n = int(length * rate)
    centre = [500 + 500 * i / n for i in range(n)]
    x = bandpass(bandpass(noise(n, rng), rate, centre, 6.0), rate, centre, 6.0)
    # the stutter of a bow string's fibres
    grain = [0.55 + 0.45 * math.sin(TAU * 55 * i / rate) for i in range(n)]
    return fade(mul(mul(x, grain), ar_env(n, rate, 0.05, 0.1)), rate, 0.004, 0.03)


def zap(rng, rate, length, f0, f1):
    n = int(length * rate)
    tone = mul(sweep(n, rate, f0, f1, "square"), exp_env(n, rate, length / 3, 0.003))
    tone = lowpass(tone, rate, 3000)
    burst = mul(lowpass(noise(n, rng), rate, 1200), exp_env(n, rate, length / 4, 0.002))
    return fade([0.6 * a + 0.9 * b for a, b in zip(tone, burst)], rate, 0.001, 0.05)


def shimmer(rng, rate, length, lo, hi, count=9):
    out = silence(length, rate)
    for i in range(count):
        f = lo * (hi / lo) ** (i / max(1, count - 1))
        n = int(min(0.5, length) * rate)
        add(out, mul(sweep(n, rate, f, f * 1.01), exp_env(n, rate, 0.12, 0.01)), int(i * (length * 0.6 / count) * rate),
            0.35)
    return fade(out, rate)


def battle_loop(rng, rate):
    """Eight bars at 132 bpm in A minor: war drums, a driving bass and a
    horn line; every tail wraps to the start so the loop has no seam."""
    bpm = 132
    beat = 60.0 / bpm
    total = int(round(32 * beat * rate))
    out = [0.0] * total

    def at(b):
        return int(round(b * beat * rate))

    chords = ["A2", "A2", "F2", "G2", "A2", "A2", "F2", "E2"]
    for bar, root in enumerate(chords):
        start = bar * 4
        for b, gain in ((0, 1.0), (1.5, 0.6), (2, 0.9), (3, 0.5), (3.5, 0.7)):
            add(out, thud(rng, rate, 95, 48, 0.35, 220, 0.7, 0.09), at(start + b), 0.55 * gain, wrap=True)
        for b in (1, 3):
            add(out, crunch(rng, rate, 0.12, 1800, 1.0, 0.03), at(start + b), 0.25, wrap=True)
        f = note_freq(root)
        for i in range(8):
            m = at(0.45)
            tone = lowpass(sweep(m, rate, f, f, "saw"), rate, 500)
            add(out, mul(tone, ar_env(m, rate, 0.005, 0.12)), at(start + i * 0.5), 0.16, wrap=True)
    melody = [("A4", 0, 2), ("C5", 2, 1), ("E5", 3, 1), ("D5", 4, 3), ("C5", 7, 1),
              ("A4", 8, 2), ("G4", 10, 2), ("A4", 12, 4),
              ("A4", 16, 2), ("C5", 18, 1), ("E5", 19, 1), ("F5", 20, 3), ("E5", 23, 1),
              ("D5", 24, 2), ("C5", 26, 1), ("B4", 27, 1), ("E5", 28, 4)]
    for name, b, dur in melody:
        call = horn(rng, rate, [name], 0, dur * beat * 0.95)
        add(out, call, at(b), 0.22, wrap=True)
    return out


# Peaks of the groups that play many times a second in a full battle, kept lower so a crowd
# of them stays a texture under the blows and voices.
QUIET = {"FootstepGrass": -16.0, "ImpactFlesh": -10.0, "StrikeGeneric": -10.0, "BodyFall": -9.0,
         "FootstepGiant": -9.0}

NOTES = {
    "Error": "a refusal (not enough gold or room)", "Click": "interface taps", "SwordHit": "blade on blade",
    "Swoosh": "a weapon cutting the air (animation \"Sound\" events)", "Death": "a unit dies",
    "Music_Menu": "menu music, 8 s loop", "Music_Battle": "battle music, about 14.5 s loop",
    "Spawn": "a unit enters the field", "Pain": "a unit is hurt", "ImpactGeneric": "a blow lands (default)",
    "StrikeGeneric": "the striker's swing (default)", "BlockGeneric": "a blow is blocked (default)",
    "ImpactFlesh": "a blow on a body", "ImpactStone": "a blow on a statue or barricade",
    "StrikeShield": "a shield bash", "ImpactShield": "a shield takes the blow",
    "FootstepGrass": "footsteps (\"Step\" events)", "FootstepGiant": "a giant's footstep",
    "FootstepBossGiant": "the giant boss's footstep", "GiantThump": "a giant's blow hits the ground",
    "BodyFall": "a body hits the ground (death and fall animations)", "UnitSelected": "the player takes control",
    "ScrollOpen": "the start scroll opens", "StatueDestroy": "a statue falls", "BarricadeDestroy": "a barricade breaks",
    "UnitBuild-Cancel": "a queued unit is cancelled", "UnitCreate": "a unit is queued", "PickAxe": "a miner strikes gold",
    "CashGold": "gold delivered at the wall", "DrawBow": "an archer draws", "ShootBow": "an arrow leaves the bow",
    "ArrowImpact": "an arrow hits the ground", "Defend": "stance: defend", "Attack": "stance: attack",
    "ManTheFort": "stance: garrison", "Stun": "the caster's stun blast", "SummonMinion": "the caster summons",
    "SpawnMinion": "a minion appears",
    "ArmoryUpgrade": "an armory upgrade is bought", "ArmoryUpgradeMax": "the last upgrade of a line is bought",
    "GemsCreate": "gems burst out on a reward screen", "GemsDestroy": "the flying gems reach the counter",
    "GemDestroy": "one gem or item lands on its counter", "Get_a_Star": "a star is awarded",
    "Star_Lands": "a star lands in its slot", "Star_Chest_Full": "the star chest fills",
    "Open_Chest_key_turn": "a chest's lock turns", "pop_sparkle": "a loot box pops open",
    "BUTTON_Spring_Press_mono": "a springy reward button",
}


def recipes():
    """name -> (rate, seed, builder)."""
    r = SFX_RATE
    return {
        "Error_1": (r, 11, lambda g: error_buzz(g, r)),
        "Click_1": (r, 21, lambda g: click(g, r, 2300, 0.85, 0.006, 0.045)),
        "Click_2": (r, 22, lambda g: click(g, r, 1250, 0.7, 0.009, 0.06)),
        "SwordHit_1": (r, 31, lambda g: sword_hit(g, r, 640)),
        "SwordHit_2": (r, 32, lambda g: sword_hit(g, r, 760)),
        "SwordHit_3": (r, 33, lambda g: sword_hit(g, r, 890)),
        "Swoosh_1": (r, 41, lambda g: swoosh(g, r, 0.32, 350, 2600)),
        "Swoosh_2": (r, 42, lambda g: swoosh(g, r, 0.4, 260, 1900)),
        "Death_1": (r, 51, lambda g: death_grunt(g, r, 135, 88, (620, 1050))),
        "Death_2": (r, 52, lambda g: death_grunt(g, r, 112, 72, (520, 880))),
        "Music_Menu_1": (MUSIC_RATE, 61, lambda g: menu_loop(g, MUSIC_RATE)),
        # the battle
        "Spawn_1": (r, 101, lambda g: shimmer(g, r, 0.45, 500, 1400, 6)),
        "Pain_1": (r, 111, lambda g: grunt(g, r, 170, 120, (650, 1100))),
        "Pain_2": (r, 112, lambda g: grunt(g, r, 140, 100, (560, 950), 0.2)),
        "Pain_3": (r, 113, lambda g: grunt(g, r, 190, 150, (720, 1250), 0.18)),
        "ImpactGeneric_1": (r, 121, lambda g: thud(g, r, 140, 60, 0.2)),
        "ImpactGeneric_2": (r, 122, lambda g: thud(g, r, 120, 55, 0.22)),
        "StrikeGeneric_1": (r, 131, lambda g: swoosh(g, r, 0.22, 420, 3000)),
        "StrikeGeneric_2": (r, 132, lambda g: swoosh(g, r, 0.26, 380, 2600)),
        "BlockGeneric_1": (r, 141, lambda g: clang(g, r, 520, 0.3)),
        "BlockGeneric_2": (r, 142, lambda g: clang(g, r, 600, 0.28)),
        "ImpactFlesh_1": (r, 151, lambda g: crunch(g, r, 0.12, 600, 1.2, 0.025)),
        "ImpactFlesh_2": (r, 152, lambda g: crunch(g, r, 0.12, 480, 1.0, 0.03)),
        "ImpactFlesh_3": (r, 153, lambda g: crunch(g, r, 0.1, 750, 1.4, 0.02)),
        "ImpactStone_1": (r, 161, lambda g: rumble(g, r, 0.35, 400)),
        "ImpactStone_2": (r, 162, lambda g: rumble(g, r, 0.3, 500)),
        "StrikeShield_1": (r, 171, lambda g: clang(g, r, 380, 0.4)),
        "StrikeShield_2": (r, 172, lambda g: clang(g, r, 440, 0.38)),
        "ImpactShield_1": (r, 175, lambda g: clang(g, r, 330, 0.45)),
        "ImpactShield_2": (r, 176, lambda g: clang(g, r, 360, 0.42)),
        "FootstepGrass_1": (r, 181, lambda g: crunch(g, r, 0.07, 1400, 0.9, 0.015)),
        "FootstepGrass_2": (r, 182, lambda g: crunch(g, r, 0.07, 1100, 0.9, 0.015)),
        "FootstepGrass_3": (r, 183, lambda g: crunch(g, r, 0.06, 1700, 0.9, 0.012)),
        "FootstepGiant_1": (r, 191, lambda g: thud(g, r, 70, 35, 0.35, 200, 1.0, 0.09)),
        "FootstepGiant_2": (r, 192, lambda g: thud(g, r, 64, 32, 0.38, 180, 1.0, 0.1)),
        "FootstepBossGiant_1": (r, 195, lambda g: thud(g, r, 52, 26, 0.5, 150, 1.2, 0.14)),
        "GiantThump_1": (r, 201, lambda g: rumble(g, r, 0.7, 140)),
        "GiantThump_2": (r, 202, lambda g: rumble(g, r, 0.6, 120)),
        "BodyFall_1": (r, 205, lambda g: thud(g, r, 90, 45, 0.3, 260, 1.3, 0.06)),
        "BodyFall_2": (r, 206, lambda g: thud(g, r, 80, 40, 0.32, 240, 1.3, 0.07)),
        "UnitSelected_1": (r, 211, lambda g: tones(g, r, ["E5", "B5"], 0.06, 0.12)),
        "ScrollOpen_1": (r, 221, lambda g: rustle(g, r, 0.6)),
        "StatueDestroy_1": (r, 231, lambda g: rumble(g, r, 1.6, 160)),
        "BarricadeDestroy_1": (r, 241, lambda g: crack(g, r, 0.8)),
        "UnitBuild-Cancel_1": (r, 251, lambda g: tones(g, r, ["G4", "D4"], 0.07, 0.12, "triangle")),
        "UnitCreate_1": (r, 261, lambda g: tones(g, r, ["C5", "E5", "G5"], 0.05, 0.14, "triangle")),
        "PickAxe_1": (r, 271, lambda g: clang(g, r, 1300, 0.2)),
        "PickAxe_2": (r, 272, lambda g: clang(g, r, 1500, 0.18)),
        "PickAxe_3": (r, 273, lambda g: clang(g, r, 1150, 0.2)),
        "CashGold_1": (r, 281, lambda g: jingle(g, r, 7)),
        "CashGold_2": (r, 282, lambda g: jingle(g, r, 9)),
        "DrawBow_1": (r, 291, lambda g: creak(g, r, 0.45)),
        "ShootBow_1": (r, 301, lambda g: twang(g, r, 98)),
        "ShootBow_2": (r, 302, lambda g: twang(g, r, 110)),
        "ArrowImpact_1": (r, 311, lambda g: thud(g, r, 260, 120, 0.12, 900, 0.8, 0.02)),
        "ArrowImpact_2": (r, 312, lambda g: thud(g, r, 230, 110, 0.12, 800, 0.8, 0.02)),
        "Defend_1": (r, 321, lambda g: horn(g, r, ["D4", "A3"], 0.3, 0.42)),
        "Attack_1": (r, 331, lambda g: horn(g, r, ["A3", "D4", "F4", "A4"], 0.13, 0.2)),
        "ManTheFort_1": (r, 341, lambda g: horn(g, r, ["D4", "D4", "A3"], 0.16, 0.22)),
        "Stun_1": (r, 351, lambda g: zap(g, r, 0.6, 900, 120)),
        "SummonMinion_1": (r, 361, lambda g: shimmer(g, r, 0.7, 300, 1200, 9)),
        "SpawnMinion_1": (r, 371, lambda g: shimmer(g, r, 0.4, 700, 1800, 5)),
        "Music_Battle_1": (MUSIC_RATE, 401, lambda g: battle_loop(g, MUSIC_RATE)),
        # the menus and reward screens
        "ArmoryUpgrade_1": (r, 501, lambda g: tones(g, r, ["C5", "G5"], 0.07, 0.16, "triangle")),
        "ArmoryUpgradeMax_1": (r, 511, lambda g: tones(g, r, ["C5", "E5", "G5", "C6"], 0.07, 0.22, "triangle")),
        "GemsCreate_1": (r, 521, lambda g: shimmer(g, r, 0.5, 1200, 3200, 8)),
        "GemsDestroy_1": (r, 531, lambda g: jingle(g, r, 5, 0.35)),
        "GemDestroy_1": (r, 541, lambda g: tones(g, r, ["A6"], 0.0, 0.07, "sine", 0.8, 0.5)),
        "GemDestroy_2": (r, 542, lambda g: tones(g, r, ["B6"], 0.0, 0.07, "sine", 0.8, 0.5)),
        "Get_a_Star_1": (r, 551, lambda g: tones(g, r, ["E5", "G5", "B5", "E6"], 0.06, 0.25)),
        "Star_Lands_1": (r, 561, lambda g: thud(g, r, 300, 140, 0.18, 1200, 0.8, 0.03)),
        "Star_Chest_Full_1": (r, 571, lambda g: horn(g, r, ["G4", "C5", "E5", "G5"], 0.12, 0.3)),
        "Open_Chest_key_turn_1": (r, 581, lambda g: click(g, r, 900, 0.6, 0.012, 0.09)),
        "pop_sparkle_1": (r, 591, lambda g: shimmer(g, r, 0.6, 900, 2800, 10)),
        "BUTTON_Spring_Press_mono_1": (r, 601, lambda g: twang(g, r, 330)),
    }


def groups():
    """(group, clips, what it is) for every group the generator writes, in name order."""
    count = {}
    for name in recipes():
        g = name.rsplit("_", 1)[0]
        count[g] = count.get(g, 0) + 1
    return [(g, count[g], NOTES.get(g, "")) for g in sorted(count)]


def main():
    ap = argparse.ArgumentParser(description="Synthesises the game's sound clips.")
    ap.add_argument("--out", default=DEFAULT_OUT, help="output folder (default content/Sounds)")
    ap.add_argument("--only", action="append", help="make only this clip (repeatable)")
    args = ap.parse_args()
    os.makedirs(args.out, exist_ok=True)
    total = 0
    for name, (rate, seed, make) in recipes().items():
        if args.only and name not in args.only:
            continue
        x = normalise(make(random.Random(seed)), QUIET.get(name.rsplit("_", 1)[0], PEAK_DB))
        path = os.path.join(args.out, name + ".wav")
        write_wav(path, x, rate)
        size = os.path.getsize(path)
        total += size
        print("%-14s %5.2f s  %6d bytes" % (name, len(x) / rate, size))
    print("total %d bytes" % total)


if __name__ == "__main__":
    main()
