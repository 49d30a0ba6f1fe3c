#!/usr/bin/env bash
# Builds the libFuzzer programs (one per fuzz/<name>_fuzz.cpp) with clang,
# AddressSanitizer and UBSan, the game's code instrumented for coverage.
# Usage: fuzz/build.sh [build directory]   (default: build/fuzz)
# Then:  see fuzz/README.md for a long run.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
out="${1:-$root/build/fuzz}"
command -v clang++ >/dev/null || { echo "fuzz/build.sh: clang++ is needed (apt-get install clang)" >&2; exit 1; }
cmake -S "$root" -B "$out" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DQUILLORB_SANITIZE=ON -DQUILLORB_FUZZ=ON -DQUILLORB_TESTS=OFF -DQUILLORB_BENCHMARKS=OFF >/dev/null
targets=()
for source in "$root"/fuzz/*_fuzz.cpp; do targets+=("$(basename "$source" .cpp)"); done
cmake --build "$out" -j"$(nproc)" --target "${targets[@]}"
for t in "${targets[@]}"; do echo "built $out/fuzz/$t"; done
