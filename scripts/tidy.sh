#!/usr/bin/env bash
# Runs clang-tidy (.clang-tidy) over the units of a configured native build
# (default: build); a finding fails.  The build's compile database carries
# GCC's -fexec-charset=CP1252, which clang does not know: the tools read a
# copy without it (and without -Werror) in <build>/tidy.  Cp1252Check.cpp is
# left out: its check needs GCC's Windows-1252 literals (the build keeps it).
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build}"
mkdir -p "$build/tidy"
sed -e 's/ -fexec-charset=CP1252//g' -e 's/ -Werror//g' "$build/compile_commands.json" \
  >"$build/tidy/compile_commands.json"
run-clang-tidy -p "$build/tidy" -j"$(nproc)" -quiet \
  "^$PWD/(lzw|platform|setup|tests|unpack)/(?!.*/Cp1252Check\.cpp$)"
