#!/usr/bin/env python3
"""What the data builder's path from the voice to the file costs a listener.

Every sentence of data/manifest.txt (kind speech, three words or more) is heard twice by the
recogniser of bench/voice_comparison.py, at each speaking rate: in the game's file as the
build made it, and as the same voice speaks the same text through festival's own text2wave
(sentence by sentence, each with the engine's own pauses, nothing trimmed or levelled; the
faster rates with the engine's speed set to the rate's pace). Both are scored clean and
through the pink noise of the voice comparison, on the same footing (16 kHz, one level,
0.3 s of silence at both ends).

Printed: per file and overall, the word error rate of each, and a mark where the game's
file loses the text's first word while the engine's output keeps it; the hypotheses go to
WORK/hypotheses.txt.

Not run in CI. Needs: festival, festvox-us-slt-hts, pocketsphinx, pocketsphinx-en-us, sox.
Usage: [RATES=normal,...] python3 bench/speech_path_comparison.py GAME-FOLDER [WORK-FOLDER]
       [clean|snr-dB ...]
GAME-FOLDER is the folder the data builder filled (build/release/game); default conditions
clean and 5 dB. About 40 s of one core for each rate, source and condition.
"""
import os
import re
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from voice_comparison import (ROOT, edit_distance, listen, manifest_entries, run_festival,  # noqa: E402
                              scheme_string, words)

# The speaking rates of data/manifest.h: the file's mark and the pace.
RATES = [("normal", "", 1.0), ("faster", ".faster", 1.35), ("fastest", ".fastest", 1.7)]


def sentences():
    """The (name, text) of every spoken sentence of three words or more; the About line's
    version number is left out, as the build speaks its own version."""
    return [(n, t) for n, k, t in manifest_entries()
            if k == "speech" and len(words(t)) >= 3 and "{version}" not in t]


def head_reversed():
    """How many leading bytes of a game sound file are stored reversed."""
    with open(os.path.join(ROOT, "sound", "sound_file_format.h")) as f:
        return int(re.search(r"SOUND_HEAD_REVERSED\s*=\s*(\d+)", f.read()).group(1))


def game_wavs(game, texts, mark, folder):
    """The game's files at a rate, as plain WAV files: their head put back in order."""
    os.makedirs(folder, exist_ok=True)
    n = head_reversed()
    out = []
    for i, (name, _) in enumerate(texts):
        stem, ext = os.path.splitext(name)
        with open(os.path.join(game, stem + mark + ext), "rb") as f:
            data = bytearray(f.read())
        data[:n] = data[:n][::-1]
        path = os.path.join(folder, "%d.wav" % i)
        with open(path, "wb") as f:
            f.write(data)
        out.append(path)
    return out


def engine_wavs(texts, pace, folder):
    """The voice's own output for each text, made as text2wave makes it: the text cut into
    sentences by the engine, each synthesised and the waves joined end to end. One festival
    process for all texts."""
    os.makedirs(folder, exist_ok=True)
    script = [
        "(voice_cmu_us_slt_arctic_hts)",
        "(set! hts_engine_params (append cmu_us_slt_arctic_hts::hts_engine_params '((\"-r\" %.4f))))" % pace,
        "(set! part 0)",
        "(set! tts_hooks (list utt.synth (lambda (utt) (utt.save.wave utt "
        "(format nil \"%s_%03d.wav\" prefix part) 'riff) (set! part (+ part 1)))))",
    ]
    for i, (_, text) in enumerate(texts):
        stem = os.path.join(folder, str(i))
        with open(stem + ".txt", "w") as f:
            f.write(text)
        script.append("(set! prefix %s) (set! part 0) (tts_file %s nil)" %
                      (scheme_string(stem), scheme_string(stem + ".txt")))
    run_festival(script, folder)
    out = []
    for i in range(len(texts)):
        parts = sorted(p for p in os.listdir(folder) if re.fullmatch(r"%d_\d+\.wav" % i, p))
        joined = os.path.join(folder, "%d.wav" % i)
        subprocess.run(["sox", *[os.path.join(folder, p) for p in parts], joined], check=True)
        out.append(joined)
    return out


def errors(text, hyp):
    return edit_distance(words(text), words(hyp))


def first_word_kept(text, hyp):
    said = words(hyp)
    return bool(said) and said[0] == words(text)[0]


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    game = sys.argv[1]
    work = sys.argv[2] if len(sys.argv) > 2 else "/tmp/chimebox-speech-path"
    conditions = [None if a == "clean" else float(a) for a in sys.argv[3:]] or [None, 5.0]
    texts = sentences()
    total_words = sum(len(words(t)) for _, t in texts)
    # results[(rate, tag, source)] = hypotheses
    results = {}
    only = [r for r in os.environ.get("RATES", "").split(",") if r]
    rates = [r for r in RATES if not only or r[0] in only]
    for rate, mark, pace in rates:
        sources = {
            "game": game_wavs(game, texts, mark, os.path.join(work, rate, "game")),
            "engine": engine_wavs(texts, pace, os.path.join(work, rate, "engine")),
        }
        for snr in conditions:
            tag = "clean" if snr is None else "snr%g" % snr
            for source, wavs in sources.items():
                results[(rate, tag, source)] = listen(wavs, os.path.join(work, rate, source, tag), snr)
            print("done: %s %s" % (rate, tag), file=sys.stderr, flush=True)

    tags = ["clean" if s is None else "snr%g" % s for s in conditions]
    with open(os.path.join(work, "hypotheses.txt"), "w") as f:
        for (rate, tag, source), hyps in sorted(results.items()):
            for (name, text), hyp in zip(texts, hyps):
                f.write("%s %s %s %s: %s\n" % (rate, tag, source, name, hyp))
    for tag in tags:
        print("\n%s: word errors of the game's file / of the engine's output, per file "
              "(! where the game's file loses the first word the engine's keeps)\n" % tag)
        print("| file | words | " + " | ".join(r for r, _, _ in rates) + " |")
        print("|---|---:|" + "---:|" * len(rates))
        lost = {r: 0 for r, _, _ in rates}
        for i, (name, text) in enumerate(texts):
            cells = []
            for rate, _, _ in rates:
                g, e = results[(rate, tag, "game")][i], results[(rate, tag, "engine")][i]
                mark = ""
                if first_word_kept(text, e) and not first_word_kept(text, g):
                    mark = " !"
                    lost[rate] += 1
                cells.append("%d / %d%s" % (errors(text, g), errors(text, e), mark))
            print("| %s | %d | %s |" % (name, len(words(text)), " | ".join(cells)))
        overall = []
        for rate, _, _ in rates:
            g = sum(errors(t, h) for (_, t), h in zip(texts, results[(rate, tag, "game")]))
            e = sum(errors(t, h) for (_, t), h in zip(texts, results[(rate, tag, "engine")]))
            overall.append("%.1f%% / %.1f%%, %d first words lost" %
                           (100.0 * g / total_words, 100.0 * e / total_words, lost[rate]))
        print("| WER | %d | %s |" % (total_words, " | ".join(overall)))
    print("\n%d texts, %d words" % (len(texts), total_words))


if __name__ == "__main__":
    main()
