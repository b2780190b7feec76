#!/bin/sh
# expect_include.sh COMPILER found|refused HEADER [INCLUDE_DIR...]
# Preprocesses a file that includes HEADER with only the given include directories (a target's
# view of the tree) and fails unless the header is found, or refused, as expected.
set -u
compiler=$1 expect=$2 header=$3
shift 3
flags=""
for dir in "$@"; do flags="$flags -I$dir"; done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf '#include "%s"\n' "$header" >"$work/probe.cpp"
# shellcheck disable=SC2086
if "$compiler" -std=c++20 -E $flags -o /dev/null "$work/probe.cpp" 2>"$work/log"; then got=found; else got=refused; fi
if [ "$got" != "$expect" ]; then
  echo "\"$header\" was $got with $*, expected $expect" >&2
  cat "$work/log" >&2
  exit 1
fi
if [ "$got" = refused ] && ! grep -q "No such file" "$work/log"; then
  echo "\"$header\" failed for another reason than a missing file:" >&2
  cat "$work/log" >&2
  exit 1
fi
