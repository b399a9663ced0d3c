#!/usr/bin/env bash
# The library exports exactly the functions its public header declares.
set -euo pipefail
lib=$1 header=$2
declared=$(grep -oE '^KW_API [^(]*[ *]([A-Za-z_][A-Za-z0-9_]*)\(' "$header" \
  | sed -E 's/.*[ *]([A-Za-z_][A-Za-z0-9_]*)\($/\1/' | sort -u)
exported=$(nm -D --defined-only "$lib" | awk '$2 ~ /^[TW]$/ {print $3}' | sort -u)
if [ "$declared" != "$exported" ]; then
  echo "declared but not exported:"; comm -23 <(echo "$declared") <(echo "$exported")
  echo "exported but not declared:"; comm -13 <(echo "$declared") <(echo "$exported")
  exit 1
fi
echo "exports match the header: $(echo "$declared" | wc -l) functions"
