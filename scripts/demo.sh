#!/usr/bin/env bash
# Runs Orbiscan on the demo mission with the stand-in broker (make demo, after the build).
#
# The broker passes on the lines of samples/demo/demo-commands.txt: the display switches of every
# entity the demo shows, then twenty minutes of the mission a minute at a time. After each time
# step (and after the switches) the script asks "CMD SERVICE SynchroRequested" and goes on once
# the broker has printed the program's "CMD SERVICE Synchronized": the program has then acted on
# every line before. Nothing waits for a fixed time; each wait has a deadline that is only a
# safety net (DEMO_DEADLINE seconds, 120 unless set).
#
# With a display the map window then stays, its clock running, until it is closed. Without one (a
# server, CI) each view runs on the offscreen platform and leaves a screenshot in build/demo/,
# with the program's log beside it. Nothing started here is left running.
set -eu
cd "$(dirname "$0")/.."
build=${BUILD_DIR:-build}
broker="$build/platform/broker/wuxbroker"
program="$build/app/orbiscan"
project="$PWD/samples/demo/demo-mission.xml"
commands="$PWD/samples/demo/demo-commands.txt"
out="$PWD/$build/demo"
deadline=${DEMO_DEADLINE:-120}
# Present when the build fetched the imagery, from which the built-in textures are made.
imagery="$PWD/$build/data/NaturalEarthII/local/level0/tx_0_0.jpg"
# 21 June 2026, 12:02 UTC, in Julian days from 1950: the first time of the commands.
start=27930.50138889
# The last one, 12:22, from which the window's clock runs on.
last=27930.51527778

for f in "$broker" "$program"; do
    if [ ! -x "$f" ]; then
        echo "error: $f is missing; run make demo (it builds first)" >&2
        exit 1
    fi
done
mkdir -p "$out"
work=$(mktemp -d)
# Qt wants a private runtime directory; a bare session (ssh, CI) has none.
if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
    export XDG_RUNTIME_DIR="$work"
fi

broker_pid=""
program_pid=""
# Stops what is left of a run: the program and the broker, by their process ids.
stop_run() {
    for pid in $program_pid $broker_pid; do
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
    program_pid=""
    broker_pid=""
    exec 3>&-
}
trap 'stop_run; rm -rf "$work"' EXIT
# A broker gone early makes the next line fail instead of killing the script unseen.
trap '' PIPE

# wait_for FILE TEXT COUNT: until FILE holds COUNT lines with TEXT, while the broker and the program
# run. False after the deadline or when either has ended.
wait_for() {
    local file=$1 text=$2 count=$3
    local end=$((SECONDS + deadline))
    while [ "$(grep -c -F -- "$text" "$file" 2>/dev/null || true)" -lt "$count" ]; do
        if [ "$SECONDS" -ge "$end" ]; then
            return 1
        fi
        for pid in $broker_pid $program_pid; do
            kill -0 "$pid" 2>/dev/null || return 1
        done
        sleep 0.02
    done
}

# Starts the broker on a free port, its clock stopped at the start; its standard input is fd 3.
# Sets broker_pid, port and broker_log.
start_broker() {
    broker_log=$1
    rm -f "$work/broker.in"
    mkfifo "$work/broker.in"
    "$broker" --port 0 --date "$start" --ratio 0 --period 0 --keep < "$work/broker.in" > "$broker_log" 2>&1 &
    broker_pid=$!
    exec 3> "$work/broker.in"
    syncs=0
    if ! wait_for "$broker_log" "listening on port " 1; then
        echo "error: the broker did not start:" >&2
        cat "$broker_log" >&2
        exit 1
    fi
    port=$(sed -n 's/^listening on port \([0-9]*\)$/\1/p' "$broker_log")
}

# Sends one line to the program through the broker.
send() {
    printf '%s\n' "$1" >&3
}

# Waits until the program has acted on every line sent so far.
sync_program() {
    syncs=$((syncs + 1))
    send "CMD SERVICE SynchroRequested"
    if ! wait_for "$broker_log" "client 1: CMD SERVICE Synchronized" "$syncs"; then
        echo "error: the program did not answer (see $log)" >&2
        exit 1
    fi
}

# Sends the demo's commands for the mode $1, each time step and the end synchronised.
send_commands() {
    local line modes
    while IFS= read -r line || [ -n "$line" ]; do
        case "$line" in
        '' | '#'*) continue ;;
        '['*)
            modes=${line%%]*}
            line=${line#*] }
            case " ${modes#[} " in
            *" $1 "*) ;;
            *) continue ;;
            esac
            ;;
        esac
        send "$line"
        case "$line" in
        'TIME '*) sync_program ;;
        esac
    done < "$commands"
    sync_program
}

# Takes the screenshot $1 of a view of mode $2 once the program has drawn everything sent before.
# A map's imagery is decoded in the background: a map's screenshot is taken again until it holds
# the picture, which makes the file several times larger than one of lines and icons on black
# (about 1 MB against 150 kB).
take_screenshot() {
    local shot=$1 end=$((SECONDS + deadline))
    while :; do
        send "CMD SERVICE TakeScreenshot \"$shot\""
        sync_program
        if [ "$2" != surface ] || [ ! -f "$imagery" ] || [ "$(stat -c %s "$shot" 2>/dev/null || echo 0)" -gt 400000 ]; then
            return 0
        fi
        if [ "$SECONDS" -ge "$end" ]; then
            echo "warning: $shot shows no imagery" >&2
            return 0
        fi
    done
}

# Ends the broker; the program, started with --closeondisconnected, ends with it, and its log
# closes with the two lines of that road: "Connection error to Broker: The remote host closed the
# connection" and "Closing application on Broker connection lost".
finish() {
    send quit
    local end=$((SECONDS + deadline))
    while kill -0 "$broker_pid" 2>/dev/null || { [ -n "$program_pid" ] && kill -0 "$program_pid" 2>/dev/null; }; do
        if [ "$SECONDS" -ge "$end" ]; then
            echo "warning: the broker or the program did not end; stopped" >&2
            break
        fi
        sleep 0.02
    done
    stop_run
}

if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
    log="$out/window.log"
    start_broker "$out/broker.log"
    echo "Orbiscan on the demo mission (broker port $port); close the window to end."
    "$program" "$project" 1 --serverport "$port" > "$log" 2>&1 &
    program_pid=$!
    if ! wait_for "$broker_log" "client 1: INIT " 1; then
        echo "error: the program did not start (see $log)" >&2
        exit 1
    fi
    send_commands surface
    send "TIME $last 60"
    send "CMD TIME PLAY"
    status=0
    wait "$program_pid" || status=$?
    program_pid=""
    finish
    exit "$status"
fi

# Headless: one run per view, each ending with a screenshot.
views=("1 surface equirectangular" "2 surface mercator" "3 surface polar" "4 zenith zenith-kourou" "5 sky sky-polar")
failed=""
for view in "${views[@]}"; do
    read -r id mode name <<< "$view"
    shot="$out/$name.png"
    log="$out/$name.log"
    rm -f "$shot"
    start_broker "$out/$name.broker.log"
    QT_QPA_PLATFORM=offscreen "$program" "$project" "$id" --serverport "$port" --mode "$mode" \
        --closeondisconnected > "$log" 2>&1 &
    program_pid=$!
    if wait_for "$broker_log" "client 1: INIT " 1; then
        send_commands "$mode"
        take_screenshot "$shot" "$mode"
    fi
    finish
    if [ -f "$shot" ]; then
        echo "$name: $shot"
    else
        echo "$name: no screenshot (see $log)" >&2
        failed=1
    fi
done
echo "Screenshots of the demo mission are in $out"
[ -z "$failed" ]
