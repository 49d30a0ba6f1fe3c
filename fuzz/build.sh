#!/usr/bin/env bash
# Builds the list parser's fuzz target with clang's libFuzzer and AddressSanitizer.
# Usage: fuzz/build.sh [output directory]   (default: build/fuzz)
# Run:   build/fuzz/list_parser_fuzz -max_total_time=300 build/fuzz/corpus fuzz/corpus
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
out="${1:-$root/build/fuzz}"
mkdir -p "$out/corpus"
clang++ -std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
  -I"$root/src" \
  "$root/fuzz/list_parser_fuzz.cpp" "$root/src/audio/music_list.cpp" "$root/src/kit/text_file.cpp" \
  -o "$out/list_parser_fuzz"
echo "built $out/list_parser_fuzz"
