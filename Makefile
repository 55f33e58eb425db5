# The whole set-up: `make play` and `make test`.
BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
PRESET ?= default

.PHONY: deps build play test soak bench bench-peer clean

deps:
	@tools/install-deps

build: deps
	@cmake --preset $(PRESET) >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)

play: build
	$(BUILD)/game

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

soak: build
	cd $(BUILD) && ctest --output-on-failure -L soak

bench: build
	$(BUILD)/bench/game_bench

clean:
	rm -rf $(BUILD)
