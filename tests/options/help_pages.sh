#!/usr/bin/env bash
# Every help context the library opens has its page: in the sources
# (core/resources/help), linked from the contents page, and copied beside the
# built library. The contexts are those the code names (ShowHelpContext with
# a number, or a help context constant) and those the toolbar opens through
# OpenHelpFile.
set -uo pipefail
source_dir=$1 built_help=$2
pages=$source_dir/core/resources/help
toolbar_contexts="1040 1544"
code_contexts=$(grep -rhoE 'ShowHelpContext\( *[0-9]+|kHelp[A-Za-z]* *= *[0-9]+' "$source_dir/core" \
  | grep -oE '[0-9]+$' | sort -un)
fail=0
[ -n "$code_contexts" ] || { echo "FAIL no help context found in the code"; fail=1; }
for context in $code_contexts $toolbar_contexts; do
  if [ ! -s "$pages/$context.html" ]; then
    echo "FAIL context $context has no page $pages/$context.html"; fail=1
  elif ! grep -q "href=\"$context.html\"" "$pages/index.html"; then
    echo "FAIL the contents do not link $context.html"; fail=1
  fi
done
for page in "$pages"/*.html; do
  if ! cmp -s "$page" "$built_help/$(basename "$page")"; then
    echo "FAIL $(basename "$page") is not beside the built library in $built_help"; fail=1
  fi
done
[ "$fail" = 0 ] && echo "every help context has its page: $(echo $code_contexts $toolbar_contexts | wc -w) contexts"
exit $fail
