#!/usr/bin/env bash
# The Windows program's tests under Wine, after the Linux suites (scripts/test.sh):
#
#   1. scripts/windows.sh builds duplora.exe, korval.exe, mbrola.dll and the players' zip;
#   2. the core test suites, built as Windows executables, run under Wine (ctest in
#      build-windows); app_tests plays whole games there, the text-to-speech engine's through
#      mbrola.dll, tts_tests drive that engine over fake MBROLA DLLs, and mbrola_tests try the
#      program's own MBROLA library (but for the mbrola program, which Windows does not have);
#   3. korval.exe lists the SAPI 5, SAPI 5.4 and SAPI 4 voices: Wine has none of them (its SAPI 5
#      lists no voice, the others are not there), and it says so;
#   4. the zip is unpacked into a fresh Wine prefix and installed with its own instalar.bat; its
#      korval.exe has the text-to-speech engine speak a line into a wave file through the
#      mbrola.dll beside it (16 000 Hz, at least half a second; without the DLL it cannot start);
#   5. a whole game from the installed zip: duplora.exe opens its Win32 window on an X display of
#      its own, xdotool types a whole game into it (the word list holds one word only, so every
#      two cards make a pair), and the game must end by itself with exit code 0. Twice on the
#      way (the first prompt, and the board under review after a few keys) the window is read
#      back: a screenshot, kept in out/windows-tests/, is cut into the 80 x 25 character cells,
#      and the cells that hold ink must be those of the non-blank characters the game has
#      written by then (a blank, shifted or garbled window fails). KORVAL.INI asks for a SAPI 5
#      server, which cannot start here (Wine's SAPI lists no voice): the built-in voice must
#      speak instead, into the null sink of a private PulseAudio server, whose recording must
#      hold at least a second of sound.
#
#   bash scripts/windows-tests.sh           every Windows suite
#   bash scripts/windows-tests.sh --lean    the suites of the layers Windows changes (platform,
#                                           console, servers, game, app) and steps 3 to 5, as
#                                           the test command runs it: the speech, wave,
#                                           diphone, text-to-speech and MBROLA suites cost minutes
#                                           (to build or to run) and run the same portable
#                                           code as on Linux
#
# Everything runs in a scratch folder (Wine prefix, X display, PulseAudio) that is stopped and
# removed at the end; the screenshots stay in out/windows-tests/. Without Wine or mingw-w64 the
# tests are skipped with a line saying so.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

missing=()
for tool in wine x86_64-w64-mingw32-g++-posix Xvfb xdotool pulseaudio parec xwd convert; do
  command -v "$tool" >/dev/null || missing+=("$tool")
done
if ((${#missing[@]})); then
  echo "Windows tests skipped: ${missing[*]} not found (bash scripts/install-deps.sh --windows-tests" \
       "installs them)."
  exit 0
fi

suites=(platform_tests virtual_tests console_tests wave_tests diphone_tests speech_tests tts_tests
        mbrola_tests servers_tests game_tests app_tests)
if [[ "${1:-}" == "--lean" ]]; then
  suites=(platform_tests console_tests servers_tests game_tests app_tests)
fi

bash scripts/windows.sh
cmake --build build-windows -j2 --target "${suites[@]}"

session=$(mktemp -d /tmp/duplora-wine-XXXXXX)
xvfb_pid=""
recorder_pid=""
stop_all() {
  [[ -n "$recorder_pid" ]] && kill "$recorder_pid" 2>/dev/null || true
  wineserver -k 2>/dev/null || true
  pulseaudio --kill 2>/dev/null || true
  [[ -n "$xvfb_pid" ]] && kill "$xvfb_pid" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$session"
}
trap stop_all EXIT

# Waits up to `seconds` for a command to succeed.
wait_for() {
  local seconds=$1
  shift
  for _ in $(seq $((seconds * 10))); do
    "$@" && return 0
    sleep 0.1
  done
  return 1
}

# The game's window read back: a screenshot into the file `shot`, then the 80 x 25 screen as 25
# lines of one character a cell, "#" where the cell holds ink and "." where it is blank. The
# client area is exactly the text, so the cell size follows from the window's size.
read_screen() {
  local window=$1 shot=$2 width height
  # xwd: ImageMagick's import was seen here to hang for good, holding the X server.
  timeout 10 xwd -silent -id "$window" -out "$session/screen.xwd" 2>/dev/null || return 1
  convert "$session/screen.xwd" "$shot" || return 1
  read -r width height < <(identify -format '%w %h' "$shot")
  if ((width % 80 || height % 25)); then
    echo "the window's client area, $width x $height, is not 80 x 25 whole cells" >&2
    return 1
  fi
  # Averaged over each cell, the lit pixels' share; more than 1% is ink (a "." lights about 3%,
  # a blank cell none, whatever the font's size). The header may carry the window's name as a
  # comment line.
  convert "$shot" -colorspace Gray -threshold 50% -scale '80x25!' -depth 16 -compress none pgm:- |
    awk '/^#/ { next }
         { for (i = 1; i <= NF; ++i) if (++n > 4) {
             printf "%s", ($i * 100 > 65535 ? "#" : ".")
             if ((n - 4) % 80 == 0) print ""
           } }'
}

# The screen as read_screen gives it for the lines on standard input (UTF-8, the top row first),
# as a pattern: the cell of the write position, at the start of the row after the last line,
# matches either way ("?"), as the caret blinks there.
expected_screen() {
  iconv -f UTF-8 -t CP1252 | LC_ALL=C awk '
    { line = ""
      for (i = 1; i <= 80; ++i) { c = substr($0, i, 1); line = line (c == "" || c == " " ? "." : "#") }
      row[n++] = line }
    END { blank = sprintf("%80s", ""); gsub(/ /, ".", blank)
          for (r = 0; r < 25; ++r) print (r < n ? row[r] : r == n ? "?" substr(blank, 2) : blank) }'
}

# Waits up to a minute for the window to show the lines on standard input; the last screenshot
# stays in out/windows-tests/<name>.png, and what it was read as in <name>.txt.
wait_for_screen() {
  local name=$1 window=$2 expected seen=""
  expected=$(expected_screen)
  local deadline=$((SECONDS + 60))
  until seen=$(read_screen "$window" "$shots/$name.png") && [[ "$seen" == $expected ]]; do
    if ((SECONDS >= deadline)); then
      printf '%s\n' "$seen" >"$shots/$name.txt"
      printf 'the window does not show what the game wrote (%s):\nexpected\n%s\nseen\n%s\n' \
        "$shots/$name.png" "$expected" "$seen"
      return 1
    fi
  done
  printf '%s\n' "$seen" >"$shots/$name.txt"
}

# An X server on the first free display.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$session/display" \
  >"$session/xvfb.log" 2>&1 &
xvfb_pid=$!
wait_for 30 test -s "$session/display" || { cat "$session/xvfb.log"; exit 1; }
export DISPLAY=":$(head -n1 "$session/display")"

# Sound goes to the null sink of a PulseAudio server of our own.
mkdir -p "$session/home" "$session/run"
chmod 700 "$session/run"
export HOME="$session/home" XDG_RUNTIME_DIR="$session/run"
export PULSE_SERVER="unix:$session/pulse.sock"
pulseaudio -n --daemonize=yes --use-pid-file=yes --exit-idle-time=-1 --disable-shm=yes --system=no \
  --log-target="file:$session/pulse.log" \
  -L "module-native-protocol-unix socket=$session/pulse.sock auth-anonymous=1" \
  -L "module-null-sink sink_name=silent" -L "module-always-sink" </dev/null >/dev/null 2>&1
wait_for 30 test -S "$session/pulse.sock" || { cat "$session/pulse.log"; exit 1; }

# A fresh 64-bit prefix, without the .NET and HTML engines Wine would offer to download.
export WINEPREFIX="$session/prefix" WINEARCH=win64 WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
wineboot -i >"$session/wineboot.log" 2>&1
wineserver -w

echo "Windows test suites under Wine:"
(cd build-windows && ctest --output-on-failure --timeout 600 \
   -R "^($(IFS='|'; echo "${suites[*]}"))\$")

echo "korval.exe voices under Wine:"
wine build-windows/korval.exe voices >"$session/voices.txt" 2>"$session/voices.log" || {
  cat "$session/voices.txt" "$session/voices.log"; exit 1; }
cat "$session/voices.txt"
if [[ $(grep -c "no voices: the server cannot be reached" "$session/voices.txt") != 3 ]]; then
  echo "korval voices should find no SAPI voice under Wine"
  exit 1
fi

echo "The players' zip installed under Wine:"
drive_c="$WINEPREFIX/drive_c"
cmake -E chdir "$drive_c" cmake -E tar xf "$root/out/duplora-windows.zip"
wine cmd /c 'C:\Duplora\instalar.bat' /s >"$session/instalar.log" 2>&1 || {
  cat "$session/instalar.log"; exit 1; }
cmp "$root/build/drive/tarvel/som/difones/DUPLORA.DIF" "$drive_c/tarvel/som/difones/DUPLORA.DIF"
(cd "$drive_c/Duplora" &&
 wine korval.exe tts say --wav 'C:\fala.wav' "Bom dia, vamos jogar." >"$session/tts.log" 2>&1) || {
  grep -v '^ALSA' "$session/tts.log"; exit 1; }
# The header's rate (bytes 24-27) and the data's length (bytes 40-43), little-endian.
rate=$(od -An -tu4 -j24 -N4 "$drive_c/fala.wav" | tr -d ' ')
data=$(od -An -tu4 -j40 -N4 "$drive_c/fala.wav" | tr -d ' ')
if [[ "$rate" != 16000 ]] || ((data < 16000)); then
  echo "the text-to-speech engine's wave file is not what it should be: $rate Hz, $data bytes"
  exit 1
fi
echo "korval tts say through mbrola.dll: $data bytes at $rate Hz."
test -f "$drive_c/windows/KORVAL.INI"
printf 'gato\r\n%.0s' $(seq 12) >"$drive_c/tarvel/duplora.mem"
# Characters of 10 x 20 pixels: the window (800 x 500) lies wholly on the screen to be read back,
# where the size that grows with the screen makes it a little wider than the screen.
sed -i -e 's/^SAPI=N\r$/SAPI=S\r/' -e 's/^TIPOSAPI=.*\r$/TIPOSAPI=5\r/' \
  -e 's/^LARGURALETRA=.*\r$/LARGURALETRA=10\r/' -e 's/^ALTURALETRA=.*\r$/ALTURALETRA=20\r/' \
  "$drive_c/windows/KORVAL.INI"

echo "A whole game in the Win32 window under Wine:"
shots=$root/out/windows-tests
rm -rf "$shots"
mkdir -p "$shots"
parec -d silent.monitor --format=u8 --channels=1 --rate=11025 --raw >"$session/sound.raw" &
recorder_pid=$!
(cd "$drive_c/Duplora" && wine duplora.exe >"$session/duplora.log" 2>&1
 echo $? >"$session/exit-code") &
window=$(timeout 60 xdotool search --sync --name '^Duplora$' | head -n1)
[[ -n "$window" ]] || { echo "the Duplora window did not open"; exit 1; }
xdotool windowfocus --sync "$window"
# The first line has been said whole (the sound check counts on it) and the screen cleared for
# the first question.
wait_for_screen first-question "$window" <<'SCREEN'
Deseja instruções?
SCREEN
# No instructions, the 4x4 board; in the review a step right, the column and the line (each key
# is written before its answer).
xdotool key --delay 30 n 1 Right k l
wait_for_screen review "$window" <<'SCREEN'
Use as setas para conhecer o tabuleiro, ESC termina a revisão.
gato
k2
l1
SCREEN
# The end of the review; then every card marked, row by row.
xdotool key --delay 30 Escape \
  Return Right Return Right Return Right Return Down \
  Return Left Return Left Return Left Return Down \
  Return Right Return Right Return Right Return Down \
  Return Left Return Left Return Left Return
if ! wait_for 120 test -s "$session/exit-code"; then
  echo "the game did not end by itself"
  exit 1
fi
kill "$recorder_pid" 2>/dev/null || true
recorder_pid=""
code=$(cat "$session/exit-code")
if [[ "$code" != 0 ]]; then
  echo "duplora.exe ended with exit code $code"
  grep -v '^ALSA' "$session/duplora.log" || true
  exit 1
fi
# Samples of the 8-bit recording further than 8 steps from silence.
loud=$(od -An -tu1 -v "$session/sound.raw" |
  awk '{ for (i = 1; i <= NF; ++i) { d = $i - 128; if (d > 8 || d < -8) ++n } } END { print n + 0 }')
if ((loud < 11025)); then
  echo "the built-in voice was not heard: $loud loud samples"
  exit 1
fi
echo "Whole game under Wine: the window showed what the game wrote, ended with exit code 0, $loud" \
     "loud samples heard."
