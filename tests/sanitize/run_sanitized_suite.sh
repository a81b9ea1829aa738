#!/usr/bin/env bash
# Builds the tests in a tree of their own under a sanitizer and runs them;
# any sanitizer report fails the run.
#   address: AddressSanitizer + UndefinedBehaviorSanitizer with clang, the
#            whole unit suite, then every fuzzer over its seeds and earlier
#            findings and for a fixed number of seeded runs.
#   thread:  ThreadSanitizer, the tests that run threads against each other.
set -euo pipefail
kind="$1"; source="$2"; tree="$3"
fuzz_seconds="${VEMBRIK_FUZZ_SECONDS:-240}"

common=(-S "$source" -B "$tree" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVEMBRIK_BUILD_PLUGIN=OFF
        -DVEMBRIK_SANITIZER_TESTS=OFF)

case "$kind" in
    address)
        export CC=clang CXX=clang++
        cmake "${common[@]}" -DVEMBRIK_SANITIZE=address,undefined -DVEMBRIK_FUZZ=ON > "$tree.configure.log" 2>&1 \
            || { cat "$tree.configure.log"; exit 1; }
        cmake --build "$tree" -j2 --target vembrik_tests vembrik_tool_tests vembrik_editor_tests vembrik-render \
              vembrik-snapshot StateFuzzer SampleFileFuzzer ParameterTextFuzzer
        export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1
        export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
        "$tree/tests/vembrik_tests"
        # Not the suggestion's judgement on recorded kits (minutes of the same
        # code the synthesized suggestion tests run) nor the two-hour-class
        # render, whose memory bound is the release build's, not the sanitizer's.
        "$tree/tests/vembrik_tool_tests" --gtest_filter='-KitTracks.*:RenderOutputs.AnInputLonger*'
        xvfb-run -a "$tree/tests/vembrik_editor_tests"
        # Every seed and every earlier finding once, then a bounded exploration
        # from a fresh corpus (seeded, though the targets' temporary files and
        # clock still make two runs wander apart).
        for fuzzer in StateFuzzer SampleFileFuzzer ParameterTextFuzzer; do
            case "$fuzzer" in
                StateFuzzer) seeds="$source/tests/fuzz/corpus/state"; findings="state-*"; runs=40000 ;;
                SampleFileFuzzer) seeds="$source/tests/fuzz/corpus/samples"; findings="sample-*"; runs=30000 ;;
                ParameterTextFuzzer) seeds="$source/tests/fuzz/corpus/parameters"; findings="parameter-*"; runs=1500000 ;;
            esac
            work="$tree/corpus-$fuzzer"
            rm -rf "$work"; mkdir -p "$work"
            echo "== $fuzzer: seeds and earlier findings"
            (cd "$tree" && "$tree/tests/$fuzzer" -timeout=10 -rss_limit_mb=4096 "$seeds"/* "$source"/tests/fuzz/regressions/$findings)
            echo "== $fuzzer: $runs seeded runs, at most ${fuzz_seconds}s"
            (cd "$tree" && "$tree/tests/$fuzzer" -seed=1 -runs="$runs" -max_total_time="$fuzz_seconds" -timeout=10 \
                 -rss_limit_mb=4096 -print_final_stats=1 "$work" "$seeds")
        done
        ;;
    thread)
        cmake "${common[@]}" -DVEMBRIK_SANITIZE=thread -DVEMBRIK_BUILD_TOOLS=OFF > "$tree.configure.log" 2>&1 \
            || { cat "$tree.configure.log"; exit 1; }
        cmake --build "$tree" -j2 --target vembrik_tests vembrik_editor_tests
        export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1
        "$tree/tests/vembrik_tests" --gtest_filter='Concurrency*:*Concurrent*:*PublicationNeverExposes*:*Threads*'
        # A window opened and closed while the audio thread keeps processing.
        xvfb-run -a "$tree/tests/vembrik_editor_tests" --gtest_filter='*WhileTheAudioThread*'
        ;;
    *)
        echo "unknown sanitizer kind $kind"; exit 2 ;;
esac
