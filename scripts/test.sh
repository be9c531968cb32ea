#!/usr/bin/env bash
# Builds everything and runs the whole test suite; fails when any test fails or any sanitizer reports.
#   build/       Release: unit, end-to-end, hostile-input, standalone and thread tests, the Python
#                module's tests (pytest, Dask on a local cluster), then the install script into a
#                scratch home folder, then the Debian package
#   build-asan/  clang, AddressSanitizer + UndefinedBehaviorSanitizer: the same tests, and each fuzzer
#   build-tsan/  clang, ThreadSanitizer: the thread test
# test.sh --quick: the Release build and its tests only, for development.
set -euo pipefail
cd "$(dirname "$0")/.."

quick=false
case "${1:-}" in
    "") ;;
    --quick) quick=true ;;
    *) echo "usage: $0 [--quick]" >&2; exit 2 ;;
esac

scripts/dependencies.sh

runtime_dir=$(dirname "$(clang -print-file-name=libclang_rt.asan-x86_64.so)")
# The Python module and the plug-in inside Ardour are tested in the Release build only: under a
# sanitizer the interpreter and the DAW would need the sanitizer's runtime preloaded, and would report
# their own allocations.
sanitized=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DBRULK_BUILD_BENCHMARKS=OFF -DBRULK_BUILD_PYTHON=OFF -DBRULK_ARDOUR_TESTS=OFF
           "-DCMAKE_EXE_LINKER_FLAGS=-Wl,-rpath,$runtime_dir" "-DCMAKE_SHARED_LINKER_FLAGS=-Wl,-rpath,$runtime_dir"
           "-DCMAKE_MODULE_LINKER_FLAGS=-Wl,-rpath,$runtime_dir")
common_flags="-O1 -gline-tables-only -fno-omit-frame-pointer"

# The editor tests and the host test need a display; a virtual one serves. It must not reset when its
# last client leaves: a test connecting during the reset would lose its connection and die of SIGPIPE.
on_virtual_display() { xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" "$@"; }
run_tests() { on_virtual_display ctest --test-dir "$1" --output-on-failure --parallel 2 "${@:2}"; }

scripts/configure.sh
cmake --build build --parallel 2
run_tests build
tests/install/install-test.sh
(cd build && cpack > /dev/null)
on_virtual_display tests/package/package-test.sh build/tests/brulk_host_tests_artefacts/Release/brulk_host_tests

if $quick; then
    exit 0
fi

# The sanitizer runtime is shared, so that the plug-in bundle loaded by the host test uses the same one.
asan_flags="$common_flags -shared-libsan -fsanitize=address,undefined,fuzzer-no-link -fno-sanitize-recover=all"
scripts/configure.sh build-asan "${sanitized[@]}" -DBRULK_FUZZERS=ON \
    "-DCMAKE_C_FLAGS_RELWITHDEBINFO=$asan_flags" "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=$asan_flags"
cmake --build build-asan --parallel 2
ASAN_OPTIONS=detect_leaks=1:strict_string_checks=1:verify_asan_link_order=0 UBSAN_OPTIONS=print_stacktrace=1 \
    run_tests build-asan

tsan_flags="$common_flags -fsanitize=thread"
scripts/configure.sh build-tsan "${sanitized[@]}" \
    "-DCMAKE_C_FLAGS_RELWITHDEBINFO=$tsan_flags" "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=$tsan_flags"
cmake --build build-tsan --parallel 2 --target brulk_thread_tests
TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 on_virtual_display build-tsan/tests/threads/brulk_thread_tests
