#!/usr/bin/env bash
# A private speech-dispatcher for the tests: its own socket and configuration in FOLDER, the
# espeak-ng output module, and sound into the null sink of a private PulseAudio server, so that
# no sound card and none of the machine's own daemons are involved.
#
#   private-speechd.sh start FOLDER   starts both and waits until the daemon takes clients
#   private-speechd.sh stop FOLDER    stops both and removes FOLDER
#
# Clients reach the daemon with SPEECHD_ADDRESS=unix_socket:FOLDER/speechd.sock.
set -euo pipefail

action=${1:?start or stop}
folder=${2:?folder}

environment() {
  export HOME="$folder/home" XDG_RUNTIME_DIR="$folder/run" XDG_CONFIG_HOME="$folder/home/.config"
  export PULSE_SERVER="unix:$folder/pulse.sock"
}

# Waits up to 30 s for a socket to appear; the daemons write their reason to their logs.
wait_for_socket() {
  for _ in $(seq 300); do
    [[ -S "$1" ]] && return 0
    sleep 0.1
  done
  echo "private-speechd: $1 did not appear; see $folder/*.log" >&2
  return 1
}

start() {
  stop  # what an interrupted run may have left
  mkdir -p "$folder/home" "$folder/run" "$folder/conf/modules" "$folder/log"
  chmod 700 "$folder/run"
  environment
  pulseaudio -n --daemonize=yes --use-pid-file=yes --exit-idle-time=-1 --disable-shm=yes \
    --system=no --log-target="file:$folder/pulse.log" \
    -L "module-native-protocol-unix socket=$folder/pulse.sock auth-anonymous=1" \
    -L "module-null-sink sink_name=silent" -L "module-always-sink" \
    </dev/null >/dev/null 2>&1
  wait_for_socket "$folder/pulse.sock"
  cat >"$folder/conf/speechd.conf" <<CONF
LogLevel 2
LogDir "$folder/log"
AudioOutputMethod "pulse"
AddModule "espeak-ng" "sd_espeak-ng" "espeak-ng.conf"
DefaultModule espeak-ng
DefaultLanguage "pt-BR"
CONF
  cp /etc/speech-dispatcher/modules/espeak-ng.conf "$folder/conf/modules/"
  speech-dispatcher -d -t 0 -C "$folder/conf" -S "$folder/speechd.sock" -P "$folder/speechd.pid" \
    -L "$folder/log" </dev/null >"$folder/speechd.out" 2>&1
  wait_for_socket "$folder/speechd.sock"
}

stop() {
  [[ -d "$folder" ]] || return 0
  environment
  if [[ -s "$folder/speechd.pid" ]]; then
    kill "$(cat "$folder/speechd.pid")" 2>/dev/null || true
  fi
  pulseaudio --kill 2>/dev/null || true
  # Both are gone within a few seconds; the folder goes once they are.
  for _ in $(seq 50); do
    if ! { [[ -s "$folder/speechd.pid" ]] && kill -0 "$(cat "$folder/speechd.pid")" 2>/dev/null; }; then
      break
    fi
    sleep 0.1
  done
  rm -rf "$folder"
}

case "$action" in
  start) start ;;
  stop) stop ;;
  *) echo "usage: $0 start|stop FOLDER" >&2; exit 2 ;;
esac
