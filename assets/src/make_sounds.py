#!/usr/bin/env python3
"""Synthesises the game's sound effects and its two music loops, then
encodes them to MP3 with lame into assets/gfx/sfx/.

Everything is computed from note lists and a seeded noise source, so the
same script gives the same files. The loops are mixed circularly (a note
that rings past the end continues at the start) and quieted at the seam, so
that they loop without a click whether or not the player trims the
encoder's padding.

    make_sounds.py [--only NAME ...] [--wav-dir DIR]
"""

import argparse
import math
import os
import random
import struct
import subprocess
import tempfile
import wave

SR = 44100
HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(os.path.dirname(HERE), "gfx", "sfx")
TWO_PI = 2 * math.pi

# Sine table for speed: pure-Python synthesis calls it millions of times.
TABLE_SIZE = 4096
SINE = [math.sin(TWO_PI * i / TABLE_SIZE) for i in range(TABLE_SIZE)]


def sine(phase):
    return SINE[int(phase * TABLE_SIZE) & (TABLE_SIZE - 1)]


NOTE_INDEX = {"C": 0, "D": 2, "E": 4, "F": 5, "G": 7, "A": 9, "B": 11}


def freq(note):
    """"A4" -> 440 Hz; "Bb3", "F#5" and the like."""
    name, octave = note[:-1], int(note[-1])
    semitone = NOTE_INDEX[name[0]] + (1 if "#" in name else 0) - (1 if "b" in name[1:] else 0)
    return 440.0 * 2 ** ((semitone - 9) / 12 + (octave - 4))


# Voices: each returns a list of samples ------------------------------------------------

def voice(f0, dur, partials, tau, attack=0.004, sweep=None, vibrato=0.0, release=0.02):
    """Additive tone: partials [(multiple, amplitude)], exponential decay tau
    (seconds), optional pitch sweep (final/initial ratio over the note) and
    vibrato depth (ratio)."""
    n = int(dur * SR)
    out = [0.0] * n
    # Partials above 10 kHz only sound shrill (and would alias when swept up).
    top = f0 * max(1.0, sweep or 1.0) * (1 + vibrato)
    partials = [(m, a) for m, a in partials if top * m < 10000] or partials[:1]
    phases = [0.0] * len(partials)
    for i in range(n):
        t = i / SR
        f = f0
        if sweep:
            f = f0 * sweep ** min(1.0, t / dur)
        if vibrato:
            f *= 1 + vibrato * sine(5.5 * t)
        env = math.exp(-t / tau) if tau else 1.0
        if t < attack:
            env *= t / attack
        left = dur - t
        if left < release:
            env *= left / release
        s = 0.0
        for k, (mult, amp) in enumerate(partials):
            phases[k] += f * mult / SR
            s += amp * sine(phases[k])
        out[i] = s * env
    return out


def noise(rng, dur, tau, lowpass=0.5, highpass=0.0, attack=0.001):
    """Filtered noise burst: one-pole low-pass (0..1, higher is brighter),
    optional high-pass by subtracting a slower low-pass."""
    n = int(dur * SR)
    out = [0.0] * n
    lp = slow = 0.0
    for i in range(n):
        t = i / SR
        x = rng.uniform(-1, 1)
        lp += lowpass * (x - lp)
        slow += 0.02 * (lp - slow)
        y = lp - slow * highpass
        env = math.exp(-t / tau)
        if t < attack:
            env *= t / attack
        out[i] = y * env
    return out


def mix(buf, samples, at, gain=1.0, circular=False):
    start = int(at * SR)
    n = len(buf)
    for i, s in enumerate(samples):
        j = start + i
        if circular:
            j %= n
        elif j >= n:
            break
        buf[j] += s * gain


def silence(dur):
    return [0.0] * int(dur * SR)


def normalise(buf, peak):
    top = max(1e-9, max(abs(s) for s in buf))
    return [s * peak / top for s in buf]


def fade(buf, seconds_in, seconds_out):
    n_in, n_out = int(seconds_in * SR), int(seconds_out * SR)
    for i in range(min(n_in, len(buf))):
        buf[i] *= i / n_in
    for i in range(min(n_out, len(buf))):
        buf[-1 - i] *= i / n_out
    return buf


# Instruments ------------------------------------------------------------------------

def pop(f0, rng):
    """A bubble pop: a quick upward chirp with a tiny click of air."""
    tone = voice(f0, 0.09, [(1, 1.0), (2, 0.18)], 0.028, attack=0.001, sweep=2.4)
    air = noise(rng, 0.01, 0.003, lowpass=0.6)
    mix(tone, air, 0, 0.25)
    return tone


def bell(f0, dur=0.9, tau=0.35):
    return voice(f0, dur, [(1, 1.0), (2.76, 0.32), (5.4, 0.12), (8.93, 0.05)], tau, attack=0.002)


def epiano(f0, dur):
    return voice(f0, dur, [(1, 1.0), (2, 0.3), (3, 0.1), (4, 0.04)], 0.7, attack=0.006,
                 release=0.08)


def marimba(f0, dur=0.5):
    return voice(f0, dur, [(1, 1.0), (4, 0.14), (10, 0.012)], 0.16, attack=0.002, release=0.05)


def pluck(f0, dur=0.35):
    return voice(f0, dur, [(1, 1.0), (2, 0.45), (3, 0.2), (5, 0.06)], 0.11, attack=0.002,
                 release=0.04)


def bass(f0, dur):
    return voice(f0, dur, [(1, 1.0), (2, 0.28), (3, 0.06)], 0.45, attack=0.008, release=0.06)


def pad(f0, dur):
    n = int(dur * SR)
    a = voice(f0 * 1.0017, dur, [(1, 1.0), (2, 0.15)], None, attack=0.001, release=0.001)
    b = voice(f0 / 1.0017, dur, [(1, 1.0), (2, 0.15)], None, attack=0.001, release=0.001)
    out = [0.0] * n
    att, rel = 0.35, 0.5
    for i in range(n):
        t = i / SR
        env = min(1.0, t / att) * min(1.0, (dur - t) / rel)
        out[i] = (a[i] + b[i]) * 0.5 * env
    return out


def kick():
    return voice(110, 0.25, [(1, 1.0)], 0.09, attack=0.002, sweep=0.4)


def hat(rng):
    return noise(rng, 0.06, 0.018, lowpass=0.95, highpass=1.0)


def shaker(rng):
    return noise(rng, 0.08, 0.03, lowpass=0.7, highpass=1.0, attack=0.01)


def clap(rng):
    out = silence(0.2)
    for k, t in enumerate((0.0, 0.012, 0.024)):
        mix(out, noise(rng, 0.12, 0.035 if k == 2 else 0.008, lowpass=0.55, highpass=1.0), t)
    return out


# Effects ------------------------------------------------------------------------------

def fx_click_positive(rng):
    buf = voice(700, 0.09, [(1, 1.0), (2, 0.22)], 0.026, attack=0.0015, sweep=1.9)
    mix(buf, voice(1760, 0.05, [(1, 1.0)], 0.012, attack=0.001), 0.012, 0.25)
    return normalise(buf, 0.7)


def fx_click_negative(rng):
    buf = voice(520, 0.15, [(1, 1.0), (3, 0.08)], 0.05, attack=0.002, sweep=0.62)
    return normalise(buf, 0.6)


def fx_pops(count, chime):
    def make(rng):
        buf = silence(0.3 + 0.05 * count + (0.6 if chime else 0.0))
        for k in range(count):
            mix(buf, pop(480 + 70 * k + rng.uniform(-20, 20), rng), 0.045 * k)
        sparkle = [("C6", 0.0), ("E6", 0.05), ("G6", 0.1)][:max(0, count - 2)]
        for note, dt in sparkle:
            mix(buf, bell(freq(note), 0.4, 0.12), 0.045 * count + dt, 0.22)
        if chime:
            for note in ("C6", "E6", "G6", "C7"):
                mix(buf, bell(freq(note), 0.7, 0.25), 0.045 * count + 0.12, 0.16)
        return normalise(fade(buf, 0, 0.03), 0.75)
    return make


def fx_full_line(rng):
    buf = silence(0.75)
    # A whoosh: noise whose brightness rises then falls.
    whoosh = []
    lp = 0.0
    n = int(0.45 * SR)
    for i in range(n):
        t = i / n
        cut = 0.05 + 0.5 * math.sin(math.pi * t)
        lp += cut * (rng.uniform(-1, 1) - lp)
        whoosh.append(lp * math.sin(math.pi * t) ** 1.5)
    mix(buf, whoosh, 0, 0.55)
    mix(buf, voice(280, 0.3, [(1, 1.0), (2, 0.3), (3, 0.15)], 0.2, attack=0.01, sweep=5.0,
                   vibrato=0.03), 0.02, 0.45)
    mix(buf, bell(freq("G6"), 0.45, 0.16), 0.28, 0.35)
    mix(buf, bell(freq("D7"), 0.4, 0.12), 0.34, 0.2)
    return normalise(fade(buf, 0, 0.04), 0.75)


def fx_special(rng):
    buf = silence(1.3)
    notes = ["C5", "E5", "G5", "C6", "E6", "G6", "C7"]
    for k, note in enumerate(notes):
        mix(buf, bell(freq(note), 0.8, 0.3), 0.06 * k, 0.3)
    for k in range(24):
        mix(buf, voice(rng.uniform(3000, 6000), 0.05, [(1, 1.0)], 0.015), 0.02 * k + 0.1,
            0.05 * (1 - k / 24))
    mix(buf, bell(freq("C6"), 0.9, 0.4), 0.5, 0.25)
    mix(buf, bell(freq("G6"), 0.9, 0.4), 0.5, 0.2)
    return normalise(fade(buf, 0, 0.05), 0.75)


def fx_wrong_move(rng):
    buf = silence(0.32)
    tri = [(1, 1.0), (3, 0.11), (5, 0.04)]
    mix(buf, voice(330, 0.13, tri, 0.07, attack=0.004, sweep=0.92), 0.0)
    mix(buf, voice(247, 0.18, tri, 0.08, attack=0.004, sweep=0.9), 0.11)
    return normalise(buf, 0.6)


# Music ----------------------------------------------------------------------------------

CHORDS = {
    "C": ["C", "E", "G"], "Am": ["A", "C", "E"], "F": ["F", "A", "C"], "G": ["G", "B", "D"],
    "Dm": ["D", "F", "A"], "Bb": ["Bb", "D", "F"], "Gm": ["G", "Bb", "D"],
}


def seam(buf):
    """Quiets both ends of a loop: a players that trims the encoder's padding
    hears a short dip at the seam, one that does not (and so loses the last
    few milliseconds) still ends in silence; neither hears a click."""
    tail, out, inn = int(0.02 * SR), int(0.06 * SR), int(0.01 * SR)
    for i in range(tail):
        buf[-1 - i] = 0.0
    for i in range(out):
        buf[-1 - tail - i] *= i / out
    for i in range(inn):
        buf[i] *= i / inn
    return buf


def loop_buffer(bpm, bars):
    beat = 60.0 / bpm
    return [0.0] * int(round(bars * 4 * beat * SR)), beat


def music_menu(rng):
    """Menus: an easy-going tune at 96 beats a minute, eight bars in C."""
    buf, beat = loop_buffer(96, 8)
    progression = ["C", "Am", "F", "G", "C", "Am", "Dm", "G"]
    melody = [
        [("E5", 2), ("G5", 2), ("C6", 2), ("G5", 2)],
        [("A5", 2), ("E5", 2), ("C5", 1), ("E5", 1), ("A5", 2)],
        [("F5", 2), ("A5", 2), ("C6", 3), ("A5", 1)],
        [("G5", 2), ("B5", 2), ("D6", 2), ("B5", 2)],
        [("C6", 2), ("G5", 1), ("E5", 1), ("G5", 2), ("C6", 2)],
        [("E6", 2), ("C6", 2), ("A5", 2), ("E5", 2)],
        [("F5", 2), ("A5", 2), ("D6", 2), ("A5", 2)],
        [("G5", 2), ("F5", 1), ("E5", 1), ("D5", 2), (None, 2)],
    ]
    eighth = beat / 2
    for bar, chord in enumerate(progression):
        t0 = bar * 4 * beat
        tones = CHORDS[chord]
        for k, name in enumerate(tones):
            mix(buf, pad(freq(name + "4"), 4 * beat), t0, 0.05, circular=True)
        root = freq(tones[0] + "2")
        for b, dur in ((0, 1.5), (2, 1.0), (3.5, 0.5)):
            f = root * (1.5 if b == 3.5 else 1.0)
            mix(buf, bass(f, dur * beat), t0 + b * beat, 0.32, circular=True)
        for b in range(4):
            mix(buf, epiano(freq(tones[(b + 1) % 3] + "4"), beat * 0.9), t0 + (b + 0.5) * beat,
                0.07, circular=True)
        t = t0
        for note, length in melody[bar]:
            if note:
                mix(buf, marimba(freq(note), length * eighth + 0.3), t, 0.2, circular=True)
            t += length * eighth
        for b in range(4):
            if b in (0, 2):
                mix(buf, kick(), t0 + b * beat, 0.28, circular=True)
            mix(buf, shaker(rng), t0 + (b + 0.5) * beat, 0.06, circular=True)
            mix(buf, hat(rng), t0 + b * beat, 0.03, circular=True)
    return seam(normalise(buf, 0.6))


def music_puzzle(rng):
    """The puzzle screen: livelier, 112 beats a minute, eight bars in F with
    a plucked arpeggio, a pulsing bass and a bell motif."""
    buf, beat = loop_buffer(112, 8)
    progression = ["Dm", "Bb", "F", "C", "Dm", "Bb", "Gm", "C"]
    motif = {0: [("A5", 0), ("C6", 1), ("D6", 1.5), ("F6", 2.5)],
             1: [("D6", 0), ("C6", 1), ("Bb5", 2)],
             4: [("A5", 0), ("C6", 1), ("D6", 1.5), ("A6", 2.5)],
             5: [("G6", 0), ("F6", 1), ("D6", 2)],
             7: [("E6", 0), ("G6", 1), ("C7", 2)]}
    eighth = beat / 2
    arp_order = [0, 1, 2, 1, 0, 2, 1, 2]
    for bar, chord in enumerate(progression):
        t0 = bar * 4 * beat
        tones = CHORDS[chord]
        for k, i in enumerate(arp_order):
            octave = "5" if k < 4 else ("5" if i else "6")
            mix(buf, pluck(freq(tones[i] + octave)), t0 + k * eighth, 0.11, circular=True)
        root = freq(tones[0] + "2")
        for k in range(8):
            f = root * (2 if k % 4 == 3 else 1)
            mix(buf, bass(f, eighth * 0.9), t0 + k * eighth, 0.26, circular=True)
        for name in tones:
            mix(buf, pad(freq(name + "4"), 4 * beat), t0, 0.035, circular=True)
        for note, at in motif.get(bar, []):
            mix(buf, bell(freq(note), 0.9, 0.3), t0 + at * beat, 0.14, circular=True)
        for b in range(4):
            mix(buf, kick(), t0 + b * beat, 0.3, circular=True)
            mix(buf, hat(rng), t0 + (b + 0.5) * beat, 0.05, circular=True)
            if b in (1, 3):
                mix(buf, clap(rng), t0 + b * beat, 0.09, circular=True)
    return seam(normalise(buf, 0.6))


SOUNDS = {
    "clickpositive": fx_click_positive,
    "clicknegative": fx_click_negative,
    "breaksound": fx_pops(3, False),
    "bubble4break": fx_pops(4, False),
    "bubble5break": fx_pops(5, True),
    "fullline": fx_full_line,
    "special": fx_special,
    "wrongmove": fx_wrong_move,
    "bggame": music_menu,
    "gamescreen": music_puzzle,
}


def write_wav(path, samples):
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(SR)
        w.writeframes(b"".join(struct.pack("<h", max(-32767, min(32767, round(s * 32767))))
                               for s in samples))


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--only", action="append", default=[])
    ap.add_argument("--wav-dir")
    args = ap.parse_args()
    os.makedirs(OUT, exist_ok=True)
    wav_dir = args.wav_dir or tempfile.mkdtemp(prefix="orblix-wav-")
    os.makedirs(wav_dir, exist_ok=True)
    names = [n for n in SOUNDS if not args.only or n in args.only]
    for name in names:
        rng = random.Random(name)  # one seeded noise source per sound
        wav = os.path.join(wav_dir, name + ".wav")
        write_wav(wav, SOUNDS[name](rng))
        music = name in ("bggame", "gamescreen")
        subprocess.run(["lame", "--quiet", "--noreplaygain", "-m", "m", "-q", "2",
                        "-b", "96" if music else "80", wav, os.path.join(OUT, name + ".mp3")],
                       check=True)
    if not args.wav_dir:
        for f in os.listdir(wav_dir):
            os.remove(os.path.join(wav_dir, f))
        os.rmdir(wav_dir)
    print(f"{len(names)} sounds")


if __name__ == "__main__":
    main()
