#!/usr/bin/env bash
# Builds ORVALEN and runs the whole test suite under ctest: the Release build's tests
# (unit, real-time, bundle and editor tests) plus the same tests built with
# AddressSanitizer/UndefinedBehaviorSanitizer and with ThreadSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh

configure() {
    local dir=$1
    shift
    cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DORVALEN_WARNINGS_AS_ERRORS=ON "$@"
}

configure build/asan -DORVALEN_SANITIZER=address -DORVALEN_BUILD_HOST=OFF -DORVALEN_BUILD_BENCHMARKS=OFF
cmake --build build/asan --target orvalen_tests

configure build/tsan -DORVALEN_SANITIZER=thread -DORVALEN_BUILD_HOST=OFF -DORVALEN_BUILD_BENCHMARKS=OFF
cmake --build build/tsan --target orvalen_thread_tests

configure build/release -DORVALEN_ASAN_BUILD_DIR="$PWD/build/asan" -DORVALEN_TSAN_BUILD_DIR="$PWD/build/tsan"
cmake --build build/release

ctest --test-dir build/release --output-on-failure --timeout 900
