# The project's commands. `make test` and `make demo` set the machine up first.
BUILD_DIR ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 4)
CMAKE_FLAGS ?= -DORBISCAN_WERROR=ON

.PHONY: setup configure build test bench demo clean

setup:
	@bash scripts/install-deps.sh

$(BUILD_DIR)/build.ninja:
	cmake -S . -B $(BUILD_DIR) -G Ninja $(CMAKE_FLAGS)

configure: setup $(BUILD_DIR)/build.ninja

build: configure
	cmake --build $(BUILD_DIR) --parallel $(JOBS)

test: build
	cd $(BUILD_DIR) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure --parallel $(JOBS)

bench: configure
	cmake --build $(BUILD_DIR) --parallel $(JOBS) --target benchmarks
	@for b in $(BUILD_DIR)/bench/bench_*; do \
	    [ -f "$$b" ] && [ -x "$$b" ] || continue; echo "== $$b"; "$$b" || exit 1; done

demo: build
	@BUILD_DIR=$(BUILD_DIR) bash scripts/demo.sh

clean:
	rm -rf $(BUILD_DIR)
