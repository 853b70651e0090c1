#!/usr/bin/env python3
"""Compares the speech synthesisers Debian ships on the game's own texts.

Every spoken text of data/manifest.txt is synthesised by each voice, then scored on:
  - WER (word error rate) of a recogniser (pocketsphinx, en-us model): the voice's speech is
    brought to one level and mixed with pink noise at a fixed speech-to-noise ratio, the way a
    listener hears the game over a fan, a room or a cheap speaker; noise keeps the recogniser
    from getting everything right with every voice. Scored clean as well.
  - the bandwidth kept: the energy above 4 kHz and above 8 kHz, in dB from the whole (where
    consonants such as s, f and th are told apart);
  - the data size at the voice's own rate (16-bit mono, before trimming) and the synthesis
    time on one core (one process per voice, so that a voice's loading counts once).

Not run in CI. Needs: flite, festival, festvox-us-slt-hts, festvox-kallpc16k, espeak-ng,
pocketsphinx, pocketsphinx-en-us, sox.
Usage: [VOICES="flite slt,..."] python3 bench/voice_comparison.py [work-folder] [clean|snr-dB ...]
(default: 5 dB; every voice of VOICES below)
About 1 minute of one core for each voice and condition.
"""
import os
import re
import shutil
import subprocess
import sys
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
MODEL = "/usr/share/pocketsphinx/model/en-us"


def manifest_entries():
    """The (name, kind, text) of every entry, continuation lines joined, {version} kept."""
    entries = []
    with open(os.path.join(ROOT, "data", "manifest.txt"), encoding="utf-8") as f:
        for line in f:
            line = line.rstrip("\n")
            if not line.strip() or line.lstrip().startswith("#"):
                continue
            if line[0] in " \t":
                if entries:
                    entries[-1][2] += " " + line.strip()
                continue
            parts = line.split(None, 2)
            entries.append([parts[0], parts[1], parts[2] if len(parts) > 2 else ""])
    return [tuple(e) for e in entries]


def manifest_texts():
    """The (name, text) of every speech and word entry."""
    return [(n, t.replace("{version}", "1.0")) for n, k, t in manifest_entries() if k in ("speech", "word")]


def scheme_string(text):
    """text as festival's interpreter reads a string."""
    return '"%s"' % text.replace("\\", "\\\\").replace('"', '\\"')


def run_festival(lines, folder):
    """One festival process for a script of lines, kept in folder."""
    script = os.path.join(folder, "all.scm")
    with open(script, "w") as f:
        f.write("\n".join(lines) + "\n")
    subprocess.run(["festival", "-b", script], check=True, stdout=subprocess.DEVNULL)


def festival_batch(voice_call, texts, folder):
    """One festival process for every text, as a build would run it."""
    lines = ["(%s)" % voice_call]
    for i, (_, text) in enumerate(texts):
        lines.append('(utt.save.wave (SynthText %s) "%s/%d.wav" \'riff)' % (scheme_string(text), folder, i))
    run_festival(lines, folder)


def flite_each(voice):
    def run(texts, folder):
        for i, (_, text) in enumerate(texts):
            subprocess.run(["flite", "-voice", voice, "-t", text, "-o", "%s/%d.wav" % (folder, i)], check=True)
    return run


def espeak_each(texts, folder):
    for i, (_, text) in enumerate(texts):
        subprocess.run(["espeak-ng", "-v", "en-us", "-w", "%s/%d.wav" % (folder, i), text], check=True)


VOICES = [
    ("flite slt", flite_each("slt")),
    ("flite kal16", flite_each("kal16")),
    ("flite kal", flite_each("kal")),
    ("flite awb", flite_each("awb")),
    ("flite rms", flite_each("rms")),
    ("festival slt HTS", lambda t, d: festival_batch("voice_cmu_us_slt_arctic_hts", t, d)),
    ("festival kal diphone", lambda t, d: festival_batch("voice_kal_diphone", t, d)),
    ("espeak-ng en-us", espeak_each),
]


def sox(*args, capture=False):
    r = subprocess.run(["sox", *args], check=True, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    return r.stderr


def rms_db(path, *effects):
    out = sox(path, "-n", *effects, "stat")
    rms = float(re.search(r"RMS\s+amplitude:\s+([0-9.e-]+)", out).group(1))
    return 20 * __import__("math").log10(max(rms, 1e-12))


def rate_and_samples(path):
    out = subprocess.run(["soxi", path], check=True, stdout=subprocess.PIPE, text=True).stdout
    rate = int(re.search(r"Sample Rate\s*:\s*(\d+)", out).group(1))
    samples = int(re.search(r"= (\d+) samples", out).group(1))
    return rate, samples


def words(text):
    return re.findall(r"[a-z0-9']+", text.lower().replace("-", " "))


def edit_distance(a, b):
    row = list(range(len(b) + 1))
    for i, x in enumerate(a, 1):
        prev, row[0] = row[0], i
        for j, y in enumerate(b, 1):
            prev, row[j] = row[j], min(row[j] + 1, row[j - 1] + 1, prev + (x != y))
    return row[-1]


def recognise(wavs, folder):
    """Hypotheses of pocketsphinx for 16 kHz mono WAV files, in order."""
    ctl = os.path.join(folder, "list.ctl")
    with open(ctl, "w") as f:
        for w in wavs:
            f.write(os.path.splitext(os.path.basename(w))[0] + "\n")
    hyp = os.path.join(folder, "hyp.txt")
    subprocess.run(["pocketsphinx_batch", "-hmm", MODEL + "/en-us", "-lm", MODEL + "/en-us.lm.bin",
                    "-dict", MODEL + "/cmudict-en-us.dict", "-ctl", ctl, "-cepdir", folder,
                    "-cepext", ".wav", "-adcin", "yes", "-adchdr", "44", "-hyp", hyp,
                    # One pass: a third of the time, and the same search for every voice.
                    "-fwdflat", "no", "-bestpath", "no"],
                   check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return read_hyps(hyp, len(wavs))


def recognised(hyp):
    """How many utterances a hypothesis file answers for."""
    with open(hyp) as f:
        return len({m.group(1) for m in re.finditer(r"\((u\d+)(?: [-0-9]+)?\)\s*$", f.read(), re.M)})


def read_hyps(hyp, count):
    found = {}
    with open(hyp) as f:
        for line in f:
            m = re.match(r"(.*) \((\S+)(?: [-0-9]+)?\)\s*$", line)
            if m:
                found[m.group(2)] = m.group(1)
    return [found.get("u%d" % i, "") for i in range(count)]


def wer(texts, hyps):
    errors = sum(edit_distance(words(t), words(h)) for (_, t), h in zip(texts, hyps))
    return 100.0 * errors / sum(len(words(t)) for _, t in texts)


def listen(wavs, rec, snr):
    """The recogniser's hypotheses for wavs as a listener hears them: 16 kHz, every file at
    one level with 0.3 s of silence at both ends, then pink noise snr dB below it (None:
    clean). rec holds the work; a run cut short keeps what it recognised there, as the same
    files give the same hypotheses."""
    hyp = os.path.join(rec, "hyp.txt")
    if os.path.exists(hyp) and recognised(hyp) == len(wavs):
        return read_hyps(hyp, len(wavs))
    shutil.rmtree(rec, ignore_errors=True)
    os.makedirs(rec)
    out = []
    for i, w in enumerate(wavs):
        level = os.path.join(rec, "l%d.wav" % i)
        sox(w, "-r", "16000", "-b", "16", "-c", "1", level, "pad", "0.3", "0.3", "gain", "-n", "-20")
        target = os.path.join(rec, "u%d.wav" % i)
        if snr is None:
            os.rename(level, target)
        else:
            speech_db = rms_db(level)
            _, n = rate_and_samples(level)
            noise = os.path.join(rec, "n%d.wav" % i)
            # -R: the same noise on every run, so that runs compare.
            sox("-R", "-n", "-r", "16000", "-b", "16", "-c", "1", noise, "synth", "%ds" % n,
                "pinknoise", "gain", "-n", "%.2f" % (speech_db - snr))
            sox("-m", level, noise, target)
        out.append(target)
    return recognise(out, rec)


def main():
    work = sys.argv[1] if len(sys.argv) > 1 else "/tmp/chimebox-voices"
    conditions = [None if a == "clean" else float(a) for a in sys.argv[2:]] or [5.0]
    texts = manifest_texts()
    rows = []
    only = [v for v in os.environ.get("VOICES", "").split(",") if v]
    for name, synth in VOICES:
        if only and name not in only:
            continue
        folder = os.path.join(work, re.sub(r"\W+", "_", name))
        os.makedirs(folder, exist_ok=True)
        start = time.monotonic()
        synth(texts, folder)
        seconds = time.monotonic() - start
        wavs = ["%s/%d.wav" % (folder, i) for i in range(len(texts))]
        rate, samples = 0, 0
        for w in wavs:
            r, n = rate_and_samples(w)
            rate, samples = r, samples + n
        joined = os.path.join(folder, "all.wav")
        sox(*wavs, joined)
        whole = rms_db(joined)
        above4 = rms_db(joined, "sinc", "4000") - whole if rate > 8000 else float("-inf")
        above8 = rms_db(joined, "sinc", "8000") - whole if rate > 16000 else float("-inf")
        scores = {}
        for snr in conditions:
            tag = "clean" if snr is None else "snr%g" % snr
            scores[tag] = wer(texts, listen(wavs, os.path.join(folder, tag), snr))
        rows.append((name, rate, scores, above4, above8, samples * 2, seconds))
        print("done:", rows[-1], file=sys.stderr, flush=True)

    tags = ["clean" if s is None else "snr%g" % s for s in conditions]
    print("| voice | rate (Hz) | " + " | ".join("WER %s (%%)" % t for t in tags) +
          " | above 4 kHz (dB) | above 8 kHz (dB) | data (KiB) | synthesis (s) |")
    print("|---" * (len(tags) + 6) + "|")
    for name, rate, scores, a4, a8, size, secs in rows:
        a8s = "none" if a8 == float("-inf") else "%.1f" % a8
        a4s = "none" if a4 == float("-inf") else "%.1f" % a4
        print("| %s | %d | %s | %s | %s | %d | %.1f |" % (
            name, rate, " | ".join("%.1f" % scores[t] for t in tags), a4s, a8s, size // 1024, secs))
    print("\n%d texts, %d words" % (len(texts), sum(len(words(t)) for _, t in texts)))


if __name__ == "__main__":
    main()
