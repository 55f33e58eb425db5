# The whole set-up: `make play` and `make test`.
BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
PRESET ?= default
# The builds CMake runs are make's children: without this each prints every folder it enters.
MAKEFLAGS += --no-print-directory

.PHONY: deps test-deps fuzz-deps game build play test test-sanitize test-thread lint fuzz fuzz-corpus soak bench package screenshots clean

# What the game needs; the tests, benchmarks and packaging checks add theirs.
deps:
	@tools/install-deps

test-deps:
	@tools/install-deps --test

# Bullet and Box2D as static libraries, built once from Debian's sources (tools/build-native-deps)
# and linked into the program; where they cannot be built, Debian's shared ones.
NATIVE_CONFIGURE = mkdir -p $(BUILD) && { JOBS=$(JOBS) tools/build-native-deps $(BUILD)/.native-deps || \
	  echo "build-native-deps: linking Debian's shared Bullet and Box2D instead" >&2; } && \
	cmake --preset $(PRESET) -DNATIVE_DEPS="$$(cat $(BUILD)/.native-deps 2>/dev/null)" >/dev/null

# The program alone, for playing: no test or benchmark is built.
game: deps
	@$(NATIVE_CONFIGURE)
	@cmake --build $(BUILD) -j $(JOBS) --target game

play: game
	$(BUILD)/game

build: test-deps
	@$(NATIVE_CONFIGURE)
	@cmake --build $(BUILD) -j $(JOBS)

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS) -LE soak

# The whole suite under AddressSanitizer and UndefinedBehaviorSanitizer.
test-sanitize: test-deps
	@cmake --preset asan >/dev/null
	@cmake --build build-asan -j $(JOBS)
	cd build-asan && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=halt_on_error=1 ctest --output-on-failure -j $(JOBS) -LE soak

# The engine's tests (the software renderer's threads among them) under ThreadSanitizer.
test-thread: test-deps
	@cmake --preset thread >/dev/null
	@cmake --build build-thread -j $(JOBS) --target test_engine
	cd build-thread && TSAN_OPTIONS=halt_on_error=1 ctest --output-on-failure -j $(JOBS) -L engine

# clang-tidy's bug-prone and performance checks (.clang-tidy) and the format check
# (.clang-format) over the tree, from the default build's compile commands.
lint: build
	@tools/install-deps --lint
	JOBS=$(JOBS) tools/lint $(BUILD)

FUZZ_SECONDS ?= 60
fuzz-deps:
	@tools/install-deps --test --fuzz

fuzz: fuzz-deps
	@cmake --preset fuzz >/dev/null
	@cmake --build build-fuzz -j $(JOBS) --target SceneFuzz ReplayFuzz GameFuzz GameStoreFuzz
	@mkdir -p build-fuzz/corpus/scene build-fuzz/corpus/replay build-fuzz/corpus/game build-fuzz/corpus/game-store
	build-fuzz/tests/fuzz/SceneFuzz -max_total_time=$(FUZZ_SECONDS) -max_len=262144 build-fuzz/corpus/scene tests/fuzz/corpus/scene
	build-fuzz/tests/fuzz/ReplayFuzz -max_total_time=$(FUZZ_SECONDS) build-fuzz/corpus/replay tests/fuzz/corpus/replay
	build-fuzz/tests/fuzz/GameFuzz -max_total_time=$(FUZZ_SECONDS) -rss_limit_mb=4096 -len_control=0 -max_len=1200 \
	  build-fuzz/corpus/game tests/fuzz/corpus/game
	build-fuzz/tests/fuzz/GameStoreFuzz -max_total_time=$(FUZZ_SECONDS) -rss_limit_mb=4096 -len_control=0 -max_len=1200 \
	  build-fuzz/corpus/game-store tests/fuzz/corpus/game

# Shrinks the kept seed corpus to the fewest files that cover the same edges, taking in what
# `make fuzz` found since (new inputs go to build-fuzz/corpus, never into the kept one).
fuzz-corpus: fuzz-deps
	@cmake --preset fuzz >/dev/null
	@cmake --build build-fuzz -j $(JOBS) --target SceneFuzz ReplayFuzz
	@for pair in scene:SceneFuzz replay:ReplayFuzz; do \
	  t=$${pair%%:*}; f=$${pair#*:}; rm -rf build-fuzz/seed-$$t; mkdir -p build-fuzz/seed-$$t build-fuzz/corpus/$$t; \
	  build-fuzz/tests/fuzz/$$f -set_cover_merge=1 -use_counters=0 -use_value_profile=0 \
	    build-fuzz/seed-$$t tests/fuzz/corpus/$$t build-fuzz/corpus/$$t || exit 1; \
	  rm -rf tests/fuzz/corpus/$$t && mv build-fuzz/seed-$$t tests/fuzz/corpus/$$t; \
	done

soak: build
	cd $(BUILD) && ctest --output-on-failure -L soak

# The .deb and .tar.gz packages, into $(BUILD)/packages.
package: build
	@cmake --build $(BUILD) --target package

# The README's pictures (docs/pictures), rendered headless by the software renderer.
screenshots: build
	tools/screenshots/screenshots $(BUILD)/game docs/pictures

bench: build
	$(BUILD)/bench/game_bench

clean:
	rm -rf $(BUILD)

# The web build: the game as a page in build-web/ (WebAssembly, Debian's emscripten). The
# libraries it links are built from Debian's sources once and kept (tools/build-web-deps).
WEB_BUILD ?= build-web
WEB_PORT ?= 8080
export NODE_PATH ?= /usr/share/nodejs

web-deps:
	@tools/install-deps --web

web: web-deps
	@cmake --preset $(PRESET) >/dev/null
	@cmake --build $(BUILD) -j $(JOBS) --target assets
	@mkdir -p $(WEB_BUILD)
	@JOBS=$(JOBS) tools/build-web-deps $(WEB_BUILD)/.deps-prefix
	@emcmake cmake -S . -B $(WEB_BUILD)/.cmake -DCMAKE_BUILD_TYPE=Release -DGAME_WERROR=ON \
	  -DWEB_DEPS=$$(cat $(WEB_BUILD)/.deps-prefix) -DWEB_PAGE_DIR=$(abspath $(WEB_BUILD)) >/dev/null
	@cmake --build $(WEB_BUILD)/.cmake -j $(JOBS)
	@echo "web: the page is in $(WEB_BUILD)/ (make serve-web to try it)"

# Serves the page on every address of this machine, for a phone on the same network.
serve-web: web
	node tests/web/server.mjs $(WEB_BUILD) $(WEB_PORT)

# The page in headless Chromium, in phone emulation: every browser test, or the short one
# (load, menu, a tap, a reload that keeps a stored value, offline) that CI runs. One file at a
# time: two software-drawn Chromiums at once slow the stepped level past its waits, and the
# first-load test's figure is only meaningful on a quiet machine.
test-web: web
	node --test --test-concurrency=1 tests/web/

test-web-smoke: web
	node --test tests/web/smoke.test.mjs

