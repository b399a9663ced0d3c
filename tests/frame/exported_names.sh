#!/usr/bin/env bash
# The library exports exactly the functions its public header declares.
set -euo pipefail
lib=$1 header=$2
declared=$(grep -oE '^KW_API [^(]*[ *]([A-Za-z_][A-Za-z0-9_]*)\(' "$header" \
  | sed -E 's/.*[ *]([A-Za-z_][A-Za-z0-9_]*)\($/\1/' | sort -u)
# Every defined dynamic symbol counts (objects and unique symbols too), but
# the few the linker itself defines.
exported=$(nm -D --defined-only "$lib" | awk '{print $3}' \
  | grep -v -x -E '_init|_fini|_edata|_end|__bss_start|KEYWARD_[0-9.]*' | sort -u)
if [ "$declared" != "$exported" ]; then
  echo "declared but not exported:"; comm -23 <(echo "$declared") <(echo "$exported")
  echo "exported but not declared:"; comm -13 <(echo "$declared") <(echo "$exported")
  exit 1
fi
echo "exports match the header: $(echo "$declared" | wc -l) functions, nothing else"
