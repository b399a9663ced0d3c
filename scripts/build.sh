#!/usr/bin/env bash
# Installs the dependencies and builds one build folder (used by run and test).
#   scripts/build.sh                       build/, warnings as errors, everything
#   scripts/build.sh DIR [CMAKE_OPTION...] [--target TARGET]...
# A folder is configured again only when its options change. ccache, when
# installed, serves repeated compilations, also across clones of the
# repository.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"

dir="$root/build"
options=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DKW_WERROR=ON)
if [ $# -gt 0 ]; then
  dir=$1
  shift
  options=(-DCMAKE_BUILD_TYPE=RelWithDebInfo)
fi
targets=()
while [ $# -gt 0 ]; do
  case $1 in
    --target) targets+=(--target "$2"); shift 2 ;;
    *) options+=("$1"); shift ;;
  esac
done

if command -v ccache >/dev/null; then
  options+=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  # Paths inside the checkout are hashed relative to it, and the build
  # folder's own path is left out, so that another clone hits the same cache.
  export CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=1
fi

stamp="$dir/kw-configure-options"
wanted="${CC:-} ${CXX:-} ${options[*]}"
if [ ! -f "$dir/CMakeCache.txt" ] || [ "$(cat "$stamp" 2>/dev/null)" != "$wanted" ]; then
  generator=()
  if [ ! -f "$dir/CMakeCache.txt" ] && command -v ninja >/dev/null; then generator=(-G Ninja); fi
  cmake -S "$root" -B "$dir" "${generator[@]}" "${options[@]}" >/dev/null
  echo "$wanted" >"$stamp"
fi
cmake --build "$dir" --parallel "$(nproc)" "${targets[@]}"
