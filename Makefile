# The whole set-up: `make play` and `make test`.
BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
PRESET ?= default

.PHONY: deps build play test test-sanitize fuzz soak bench clean

deps:
	@tools/install-deps

build: deps
	@cmake --preset $(PRESET) >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)

play: build
	$(BUILD)/game

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS) -LE soak

# The whole suite under AddressSanitizer and UndefinedBehaviorSanitizer.
test-sanitize: deps
	@cmake --preset asan >/dev/null
	@cmake --build build-asan -j $(JOBS)
	cd build-asan && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=halt_on_error=1 ctest --output-on-failure -j $(JOBS) -LE soak

FUZZ_SECONDS ?= 60
fuzz: deps
	@cmake --preset fuzz >/dev/null
	@cmake --build build-fuzz -j $(JOBS) --target SceneFuzz ReplayFuzz
	build-fuzz/tests/fuzz/SceneFuzz -max_total_time=$(FUZZ_SECONDS) tests/fuzz/corpus/scene
	build-fuzz/tests/fuzz/ReplayFuzz -max_total_time=$(FUZZ_SECONDS) tests/fuzz/corpus/replay

soak: build
	cd $(BUILD) && ctest --output-on-failure -L soak

bench: build
	$(BUILD)/bench/game_bench

clean:
	rm -rf $(BUILD)
