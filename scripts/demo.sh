#!/usr/bin/env bash
# Runs Orbiscan on the demo mission with the stand-in broker (make demo, after the build).
# With a display the map window stays until it is closed; without one (a server, CI) each view
# runs headless on the offscreen platform and leaves a screenshot in build/demo/.
set -eu
cd "$(dirname "$0")/.."
build=${BUILD_DIR:-build}
broker="$build/platform/broker/wuxbroker"
program="$build/app/orbiscan"
project="$PWD/samples/demo/demo-mission.xml"
out="$PWD/$build/demo"
# 21 June 2026, 06:00 UTC, in Julian days from 1950.
start=27930.25

for f in "$broker" "$program"; do
    if [ ! -x "$f" ]; then
        echo "error: $f is missing; run make demo (it builds first)" >&2
        exit 1
    fi
done
mkdir -p "$out"

# Starts the broker on a free port with the script $1 and extra options; sets broker_pid and port.
start_broker() {
    local script=$1 log=$2
    shift 2
    "$broker" --port 0 --date "$start" --ratio 60 --period 500 --clients 1 --script "$script" "$@" \
        > "$log" 2>&1 < /dev/null &
    broker_pid=$!
    port=""
    for _ in $(seq 1 100); do
        port=$(sed -n 's/^listening on port \([0-9]*\)$/\1/p' "$log")
        [ -n "$port" ] && break
        sleep 0.1
    done
    if [ -z "$port" ]; then
        echo "error: the broker did not start:" >&2
        cat "$log" >&2
        kill "$broker_pid" 2>/dev/null || true
        exit 1
    fi
}

# The broker's lines: tracks, a sensor trace, the satellites, the stations and their links, the
# points and regions of interest, the masks, a flash text.
common_script() {
    cat <<'LINES'
500 CMD STRUCT TrackVisible "Earth|LEO" true
0 CMD STRUCT TrackVisible "Earth|Polar" true
0 CMD STRUCT TrackVisible "Earth|Molniya" true
0 CMD STRUCT SensorTraceVisible "Earth|LEO|Bus|Camera" true
0 CMD STRUCT AllStationSatelliteLinksTextVisible "Earth" true
0 CMD STRUCT AllStationVisible "Earth" true
0 CMD STRUCT AllStationTextVisible "Earth" true
0 CMD STRUCT StationVisible "Earth|Kourou" true
0 CMD STRUCT StationVisible "Earth|Svalbard" true
0 CMD STRUCT SubEntityPointVisible "Earth|LEO" true
0 CMD STRUCT SubEntityPointVisible "Earth|Polar" true
0 CMD STRUCT SubEntityPointVisible "Earth|Molniya" true
0 CMD STRUCT SubEntityPointVisible "Earth|GEO" true
0 CMD STRUCT SubEntityPointVisible "Earth|Balloon" true
0 CMD STRUCT AllStationSatelliteLinksVisible "Earth" true
0 CMD STRUCT AllPoiVisible "Earth" true
0 CMD STRUCT AllPoiTextVisible "Earth" true
0 CMD STRUCT AllRoiVisible "Earth" true
0 CMD STRUCT AllMaskVisible "Earth" true
0 CMD SERVICE FlashText "Orbiscan demo mission"
LINES
}

if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
    script="$out/demo-window.script"
    common_script > "$script"
    start_broker "$script" "$out/broker.log" --keep
    echo "Orbiscan on the demo mission (broker port $port); close the window to end."
    status=0
    "$program" "$project" 1 --serverport "$port" || status=$?
    kill "$broker_pid" 2>/dev/null || true
    wait "$broker_pid" 2>/dev/null || true
    exit "$status"
fi

# Headless: one run per view, each ending with a screenshot.
views=("1 surface equirectangular" "2 surface mercator" "3 surface polar" "4 zenith zenith-kourou" "5 sky sky-leo")
for view in "${views[@]}"; do
    read -r id mode name <<< "$view"
    script="$out/$name.script"
    shot="$out/$name.png"
    rm -f "$shot"
    { common_script; echo "3000 CMD SERVICE TakeScreenshot \"$shot\""; echo "1500 CMD TIME PAUSE"; } > "$script"
    start_broker "$script" "$out/$name.broker.log"
    status=0
    QT_QPA_PLATFORM=offscreen "$program" "$project" "$id" --serverport "$port" --mode "$mode" \
        --closeondisconnected > "$out/$name.log" 2>&1 &
    program_pid=$!
    # The broker ends after its script; the program then closes on the lost connection.
    wait "$broker_pid" 2>/dev/null || true
    for _ in $(seq 1 100); do
        kill -0 "$program_pid" 2>/dev/null || break
        sleep 0.1
    done
    kill "$program_pid" 2>/dev/null || true
    wait "$program_pid" 2>/dev/null || status=$?
    if [ -f "$shot" ]; then
        echo "$name: $shot"
    else
        echo "$name: no screenshot (see $out/$name.log)" >&2
        failed=1
    fi
done
echo "Screenshots of the demo mission are in $out"
[ -z "${failed:-}" ]
