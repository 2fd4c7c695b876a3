#!/usr/bin/env bash
# Runs bench_program's cases for two builds side by side: each case once with this build's
# programs, then once with the other build's (BENCH_PROGRAM_ORBISCAN / BENCH_PROGRAM_BROKER), and
# so on, REPEATS times; prints a table of the figures with the load average at each launch.
#
#   bench/compare_program.sh NEW_BUILD OLD_BUILD [FILTER] [REPEATS]
#
# FILTER is a --benchmark_filter (default: every set-up and nesting case); for example
#   bench/compare_program.sh build /work/baseline/build 'BM_ProgramSetup/satellites:10000/'
# The JSON of every run is kept in $BENCH_OUT (default: a directory under /tmp, printed).
set -euo pipefail

new=${1:?usage: $0 NEW_BUILD OLD_BUILD [FILTER] [REPEATS]}
old=${2:?usage: $0 NEW_BUILD OLD_BUILD [FILTER] [REPEATS]}
filter=${3:-'BM_Program(Setup|Nesting)/'}
repeats=${4:-1}
bench="$new/bench/bench_program"
out=${BENCH_OUT:-$(mktemp -d /tmp/compare_program.XXXXXX)}
mkdir -p "$out"

for program in "$new/app/orbiscan" "$new/platform/broker/wuxbroker" "$old/app/orbiscan" \
    "$old/platform/broker/wuxbroker" "$bench"; do
    [ -x "$program" ] || { echo "missing: $program" >&2; exit 1; }
done

mapfile -t cases < <("$bench" --benchmark_list_tests --benchmark_filter="$filter")
echo "results in $out" >&2
for ((r = 1; r <= repeats; ++r)); do
    for c in "${cases[@]}"; do
        # The case's name, matched whole.
        exact="^$(printf '%s' "$c" | sed 's/[][\.*^$+?(){}|]/\\&/g')\$"
        stem=$(printf '%s' "$c" | tr '/:' '__')
        echo "== $c, new (round $r)" >&2
        "$bench" --benchmark_filter="$exact" --benchmark_format=json >"$out/$stem.new.$r.json"
        echo "== $c, old (round $r)" >&2
        BENCH_PROGRAM_ORBISCAN="$old/app/orbiscan" BENCH_PROGRAM_BROKER="$old/platform/broker/wuxbroker" \
            "$bench" --benchmark_filter="$exact" --benchmark_format=json >"$out/$stem.old.$r.json"
    done
done

python3 - "$out" <<'EOF'
import glob, json, os, sys

rows = []
for path in sorted(glob.glob(os.path.join(sys.argv[1], '*.json'))):
    build, rnd = os.path.basename(path).rsplit('.', 3)[1:3]
    with open(path) as f:
        for b in json.load(f).get('benchmarks', []):
            rows.append((b['name'], int(rnd), build, b))

def cell(b, key, fmt):
    return fmt.format(b[key]) if key in b else ''

keys = [('load_1min', '{:.1f}'), ('setup_s', '{:.2f}'), ('init_s', '{:.2f}'), ('rss_MB', '{:.0f}'),
        ('setup_peak_rss_MB', '{:.0f}'), ('gui_cpu_s_per_s', '{:.2f}'), ('process_cpu_s_per_s', '{:.2f}'),
        ('savestate_median_ms', '{:.1f}'), ('savestate_worst_ms', '{:.1f}'), ('peak_rss_MB', '{:.0f}'),
        ('show_savestate_median_ms', '{:.0f}'), ('show_savestate_worst_ms', '{:.0f}'),
        ('swap_savestate_worst_ms', '{:.0f}'), ('log_lines', '{:.0f}')]
used = [k for k in keys if any(k[0] in b for _, _, _, b in rows)]
print('| case | round | build | ' + ' | '.join(k for k, _ in used) + ' | error |')
print('|---' * (len(used) + 4) + '|')
for name, rnd, build, b in sorted(rows, key=lambda r: (r[0], r[1], r[2] != 'new')):
    print('| {} | {} | {} | {} | {} |'.format(name, rnd, build, ' | '.join(cell(b, k, f) for k, f in used),
                                             b.get('error_message', '')))
EOF
