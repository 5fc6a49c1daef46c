# Triagon: the two commands are `make run` (builds the program alone and
# starts it) and `make test` (builds everything and runs every test).
BUILD_DIR ?= build
BUILD_TYPE ?= RelWithDebInfo
JOBS ?= $(shell nproc)

.PHONY: deps configure build test run package bench sanitize sanitize-configure sanitize-core tsan tsan-configure fuzz clean

deps:
	@scripts/deps.sh

$(BUILD_DIR)/build.ninja: CMakeLists.txt
	cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) -DTRIAGON_WERROR=ON

configure: deps $(BUILD_DIR)/build.ninja

# Everything: the program, the tests, the benchmarks.
build: configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

test: build
	cd $(BUILD_DIR) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS) --timeout 300

# Only the program and what it links.
run: configure
	cmake --build $(BUILD_DIR) -j $(JOBS) --target triagon
	$(BUILD_DIR)/bin/triagon

# The Debian package, $(BUILD_DIR)/triagon_<version>_amd64.deb, built from
# what it holds alone.
package: configure
	cmake --build $(BUILD_DIR) -j $(JOBS) --target package-contents
	cd $(BUILD_DIR) && cpack -G DEB

bench: build
	@ls $(BUILD_DIR)/bench/triagon-bench

# The whole suite built with AddressSanitizer and UndefinedBehaviorSanitizer in
# a folder of its own; any report fails the test that caused it.
# `make sanitize-core` does the same for the tests without windows (the
# parsers, the store, the media layer and the engines): the part CI runs.
SANITIZE_DIR ?= build-sanitize
# The sanitizers' reports need the lines of each frame, not the variables:
# line tables alone cost less to build.
SANITIZER_BUILD_FLAGS = -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	"-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG" "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG"
SANITIZE_CORE_TESTS = test_model test_library test_app test_media test_media_picture test_media_container test_media_decode test_media_sound test_media_playback test_media_posters test_organize test_markers test_audiotriage test_settings test_appupdates
SANITIZE_ENV = QT_QPA_PLATFORM=offscreen \
	ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1 \
	LSAN_OPTIONS=suppressions=$(CURDIR)/scripts/lsan.supp:print_suppressions=0 \
	UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

sanitize-configure: deps
	cmake -S . -B $(SANITIZE_DIR) -G Ninja $(SANITIZER_BUILD_FLAGS) -DTRIAGON_SANITIZE=ON -DTRIAGON_WERROR=ON -DTRIAGON_BUILD_BENCH=OFF

sanitize: sanitize-configure
	cmake --build $(SANITIZE_DIR) -j $(JOBS)
	cd $(SANITIZE_DIR) && $(SANITIZE_ENV) ctest --output-on-failure -j $(JOBS) --timeout 600

sanitize-core: sanitize-configure
	cmake --build $(SANITIZE_DIR) -j $(JOBS) --target $(SANITIZE_CORE_TESTS)
	cd $(SANITIZE_DIR) && $(SANITIZE_ENV) ctest --output-on-failure -j $(JOBS) --timeout 600 \
		-L '^($(shell echo $(SANITIZE_CORE_TESTS) | tr ' ' '|'))$$'

# The tests of the threads that read media (the media layer, playback,
# posters, sound, the hand-marker scan, the import and the quit) built with
# ThreadSanitizer in a folder of its own; any report fails the test that
# caused it. Qt and FFmpeg are not built with it: scripts/tsan.supp names
# what of theirs it cannot see, each with its reason, and nothing of
# Triagon's.
TSAN_DIR ?= build-tsan
TSAN_MEDIA_TESTS = test_media test_media_playback test_media_posters test_media_sound test_markers
# TSAN_HALT=0 shows every report of a run at once (locally); CI stops at the first.
# The memory calls Qt, GLib and FFmpeg make inside themselves are not checked
# (ignore_noninstrumented_modules): ThreadSanitizer cannot see the atomics
# and futexes that order them. Their locks and Triagon's own code are.
TSAN_HALT ?= 1
TSAN_ENV = QT_QPA_PLATFORM=offscreen \
	TSAN_OPTIONS=halt_on_error=$(TSAN_HALT):ignore_noninstrumented_modules=1:second_deadlock_stack=1:history_size=4:suppressions=$(CURDIR)/scripts/tsan.supp
# A window's thread stuck in a blocking open: ThreadSanitizer runs a signal's
# handler only once the thread it landed on leaves such a call, so the quit
# that test sends may never be handled under it.
TSAN_SKIP = WhenTheGuiThreadIsStuck

# Configured once; ninja configures again by itself when CMakeLists.txt
# changes. The compiler cache only if there is one: nothing requires it.
$(TSAN_DIR)/CMakeCache.txt:
	cmake -S . -B $(TSAN_DIR) -G Ninja $(SANITIZER_BUILD_FLAGS) -DTRIAGON_TSAN=ON -DTRIAGON_WERROR=ON -DTRIAGON_BUILD_BENCH=OFF \
		$(if $(shell command -v ccache),-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)

tsan-configure: deps $(TSAN_DIR)/CMakeCache.txt

tsan: tsan-configure
	cmake --build $(TSAN_DIR) -j $(JOBS) --target $(TSAN_MEDIA_TESTS) test_library test_app_ui
	cd $(TSAN_DIR) && $(TSAN_ENV) ctest --output-on-failure -j $(JOBS) --timeout 900 \
		-L '^($(shell echo $(TSAN_MEDIA_TESTS) | tr ' ' '|'))$$'
	cd $(TSAN_DIR) && $(TSAN_ENV) ctest --output-on-failure -j $(JOBS) --timeout 900 \
		-L '^(test_library|test_app_ui)$$' -R '(Import|Quit)' -E '$(TSAN_SKIP)'

# Every fuzz target for FUZZ_SECONDS each, built with clang.
FUZZ_DIR ?= build-fuzz
FUZZ_SECONDS ?= 60
fuzz:
	@scripts/deps.sh fuzz
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTRIAGON_FUZZ=ON -DTRIAGON_BUILD_TESTS=OFF -DTRIAGON_BUILD_BENCH=OFF
	cmake --build $(FUZZ_DIR) -j $(JOBS) --target fuzz-targets
	scripts/fuzz.sh $(FUZZ_DIR) $(FUZZ_SECONDS)

clean:
	rm -rf $(BUILD_DIR) $(SANITIZE_DIR) $(TSAN_DIR) $(FUZZ_DIR)
