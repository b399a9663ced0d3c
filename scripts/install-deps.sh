#!/usr/bin/env bash
# Installs every Debian package the build, the tests, the benchmarks and the
# checks of scripts/test (formatting, sanitizers, the fuzzer) need; chromium,
# firefox-esr and python3 run the browser part end to end (tests/e2e/, bench/);
# libsecret-tools and python3-secretstorage are the Secret Service's clients
# in its tests.
# Safe to run again: packages already present are skipped.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git
  libsqlite3-dev libcrypto++-dev libsodium-dev liboath-dev zlib1g-dev libminizip-dev
  qt6-base-dev qt6-qpa-plugins libgl-dev fonts-dejavu-core
  libgumbo-dev libpsl-dev libcsv-dev
  libx11-dev libxtst-dev xvfb
  libgtest-dev libgmock-dev libbenchmark-dev sqlite3
  libssl-dev
  ccache clang-format clang libclang-rt-14-dev
  xdotool dbus-daemon libsecret-tools python3-secretstorage
  chromium firefox-esr python3
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get -o DPkg::Lock::Timeout=300 update -qq
$sudo apt-get -o DPkg::Lock::Timeout=300 install -y -qq --no-install-recommends "${missing[@]}"
