#!/usr/bin/env bash
# Installs the Debian packages the build needs, only those that are missing.
# A machine that has them all installs nothing and asks for nothing.
# mapproxy: the web tile tests serve WMS and WMTS from it on a loopback port.
set -eu

packages=(cmake ninja-build g++ make pkg-config qtbase5-dev qtbase5-dev-tools
          liberfa-dev libbenchmark-dev libproj-dev fonts-dejavu-core python3
          mapproxy)

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$p")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing missing packages: ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
    sudo=()
elif command -v sudo >/dev/null 2>&1 && sudo -n true 2>/dev/null; then
    sudo=(sudo -n)
else
    echo "error: the packages ${missing[*]} are missing, and installing them needs root or sudo." >&2
    echo "Install them with: apt-get install ${missing[*]}" >&2
    exit 1
fi

export DEBIAN_FRONTEND=noninteractive
# A fresh machine may have empty package lists: fetch them first.
if ! ls /var/lib/apt/lists/*_Packages >/dev/null 2>&1; then
    "${sudo[@]}" apt-get update
fi
if ! "${sudo[@]}" apt-get install -y --no-install-recommends "${missing[@]}"; then
    # Stale lists can name versions the mirror no longer has: refresh once and retry.
    "${sudo[@]}" apt-get update
    "${sudo[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
fi
