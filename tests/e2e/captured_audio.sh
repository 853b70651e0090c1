# Shared by the end-to-end tests (sourced, not run): what SDL's disk audio driver captured
# in $audio, measured with sox. The driver writes what the program opened: float32 stereo
# at 48 kHz.

bytes_per_second=$((48000 * 2 * 4))

# Where the audio stands now, in bytes of the capture.
now() { stat -c %s "$audio"; }
# level FROM_BYTE SECONDS CHANNEL: RMS level in dB of one channel (1 left, 2 right) of the
# capture, SECONDS long from a byte offset; -200 for digital silence.
level() {
  local from=$(( ($1 / 8) * 8 )) count
  count=$(awk -v s="$2" 'BEGIN { printf "%d", s * 48000 * 8 }')
  local db
  db=$(dd if="$audio" iflag=skip_bytes,count_bytes skip="$from" count="$count" status=none |
       sox -t raw -r 48000 -e floating-point -b 32 -c 2 - -n remix "$3" stats 2>&1 |
       awk '/RMS lev dB/ {print $4}')
  case "$db" in ''|-inf) echo -200 ;; *) echo "$db" ;; esac
}
heard() {  # heard WHAT FROM SECONDS: some sound on either channel
  local l r
  l=$(level "$2" "$3" 1); r=$(level "$2" "$3" 2)
  awk -v l="$l" -v r="$r" 'BEGIN { exit !(l > -50 || r > -50) }' || fail "$1: nothing heard (L $l dB, R $r dB)"
  echo "heard $1: L $l dB, R $r dB"
}
silent() {  # silent WHAT FROM SECONDS
  local l r
  l=$(level "$2" "$3" 1); r=$(level "$2" "$3" 2)
  awk -v l="$l" -v r="$r" 'BEGIN { exit !(l < -90 && r < -90) }' || fail "$1: not silent (L $l dB, R $r dB)"
  echo "silent $1: L $l dB, R $r dB"
}
at() { awk -v b="$1" -v s="$2" -v r="$bytes_per_second" 'BEGIN { printf "%d", b + s * r }'; }
