#!/usr/bin/env bash
# The data layer (kwcore) uses no symbol of Qt Widgets: dialogs live above it.
set -euo pipefail
core=$1 widgets=$2
used=$(nm --undefined-only "$core" 2>/dev/null | awk '{print $NF}' | sort -u)
offered=$(nm -D --defined-only "$widgets" | awk '{print $3}' | sed 's/@.*//' | sort -u)
both=$(comm -12 <(echo "$used") <(echo "$offered"))
if [ -n "$both" ]; then
  echo "kwcore uses widget symbols:"; echo "$both" | c++filt | head -n 20
  exit 1
fi
echo "kwcore uses no widget symbol ($(echo "$used" | wc -l) symbols checked)"
