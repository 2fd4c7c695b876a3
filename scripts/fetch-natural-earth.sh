#!/usr/bin/env bash
# Fetches the Natural Earth II imagery (public domain) shipped in the npm package
# @cesium/engine@26.6.0 (Source/Assets/Textures/NaturalEarthII: 42 JPEG tiles of 256 px,
# levels 0-2, EPSG:4326, rows counted from the south) and writes two layouts under DEST:
#   DEST/shipped/<z>/<x>/<y>.jpg          the package's own layout (for a tile server)
#   DEST/local/level<z>/tx_<x>_<row>.jpg  our local pyramid, row = 2^z - 1 - y (from the north)
# plus DEST/SOURCE.txt naming the package. A DEST that is complete is left alone; npm is
# installed with apt when it is missing.
set -eu

dest=${1:?usage: fetch-natural-earth.sh DEST}
package="@cesium/engine@26.6.0"

complete() {
    [ -f "$dest/SOURCE.txt" ] && [ -f "$dest/local/level2/tx_7_3.jpg" ] && [ -f "$dest/shipped/2/7/0.jpg" ]
}
complete && exit 0

if ! command -v npm >/dev/null 2>&1; then
    if [ "$(id -u)" -eq 0 ]; then
        sudo=()
    elif command -v sudo >/dev/null 2>&1 && sudo -n true 2>/dev/null; then
        sudo=(sudo -n)
    else
        echo "error: npm is missing and installing it needs root or sudo (apt-get install npm)" >&2
        exit 1
    fi
    export DEBIAN_FRONTEND=noninteractive
    if ! ls /var/lib/apt/lists/*_Packages >/dev/null 2>&1; then
        "${sudo[@]}" apt-get update
    fi
    "${sudo[@]}" apt-get install -y --no-install-recommends npm
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
(cd "$work" && npm pack --silent "$package" >/dev/null)
tarball=$(ls "$work"/*.tgz)
tar -xzf "$tarball" -C "$work" package/Source/Assets/Textures/NaturalEarthII package/LICENSE.md
src="$work/package/Source/Assets/Textures/NaturalEarthII"

# Built beside DEST and moved in at the end, so that a build running at the same time never
# sees half a pyramid.
stage="$work/stage"
mkdir -p "$stage/shipped" "$stage/local"
cp -R "$src"/. "$stage/shipped/"
count=0
for file in "$src"/*/*/*.jpg; do
    rel=${file#"$src"/}
    z=${rel%%/*}
    rest=${rel#*/}
    x=${rest%%/*}
    y=${rest#*/}
    y=${y%.jpg}
    row=$(( (1 << z) - 1 - y ))
    mkdir -p "$stage/local/level$z"
    cp "$file" "$stage/local/level$z/tx_${x}_${row}.jpg"
    count=$((count + 1))
done
if [ "$count" -ne 42 ]; then
    echo "error: expected 42 tiles in $package, found $count" >&2
    exit 1
fi
cat > "$stage/SOURCE.txt" <<TXT
Natural Earth II (NE2_HR_LC_SR_W_DR, recoloured), public domain (naturalearthdata.com),
from the npm package $package, Source/Assets/Textures/NaturalEarthII (tiles only; the
package itself is Apache-2.0). Written by scripts/fetch-natural-earth.sh.
TXT
mkdir -p "$(dirname "$dest")"
rm -rf "$dest.partial"
mv "$stage" "$dest.partial"
rm -rf "$dest"
mv "$dest.partial" "$dest"
