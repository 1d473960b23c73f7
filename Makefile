# Thin wrapper around CMake so that a fresh machine needs only `make run`
# or `make test`.
BUILD   ?= build
PREFIX  ?= /usr/local
JOBS    ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE   ?= cmake
GEN_ARGS ?=

.PHONY: all build run test bench bench-build bench-once asan asan-clang tsan fuzz install clean

all: build

$(BUILD)/CMakeCache.txt:
	$(CMAKE) -S . -B $(BUILD) -DCMAKE_INSTALL_PREFIX=$(PREFIX) -DSITCALC_WERROR=ON $(GEN_ARGS)

build: $(BUILD)/CMakeCache.txt
	$(CMAKE) --build $(BUILD) -j $(JOBS)

run: build
	cd examples && ../$(BUILD)/bin/sitcalc

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

bench-build:
	$(CMAKE) -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DSITCALC_BENCH=ON -DSITCALC_TESTS=OFF -DSITCALC_WERROR=OFF
	$(CMAKE) --build build-bench -j $(JOBS)

bench: bench-build
	@set -e; for b in build-bench/bench/*; do if [ -f "$$b" ] && [ -x "$$b" ]; then "$$b"; fi; done
	@if [ -d build-bench/python/sitcalc ]; then PYTHONPATH=build-bench/python /usr/bin/python3 bench/compute_large.py; fi
	@echo "load-flow benchmark: $(CURDIR)/build-bench/bench/loadflow_bench"
	@echo "  on a network of your own: SITCALC_BENCH_NETWORK=NET.DAT [SITCALC_BENCH_TYPES=TABLE] build-bench/bench/loadflow_bench"

# Every benchmark once, briefly (as CI does): fails when one crashes or ends
# with an error, such as a computation that allocated.
bench-once: bench-build
	@set -e; for b in build-bench/bench/*; do \
	  { [ -f "$$b" ] && [ -x "$$b" ]; } || continue; \
	  "$$b" --benchmark_min_time=0.01 --benchmark_out="$$b.json" --benchmark_out_format=json; \
	  if grep -q '"error_occurred": true' "$$b.json"; then echo "$$b: a benchmark ended with an error"; exit 1; fi; done

asan:
	$(CMAKE) -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DSITCALC_SANITIZE=ON -DSITCALC_WERROR=ON
	$(CMAKE) --build build-asan -j $(JOBS)
	cd build-asan && ctest --output-on-failure -j $(JOBS)

# The same with clang, whose UBSan also checks float-to-integer conversions.
asan-clang:
	CXX=clang++ $(CMAKE) -S . -B build-asan-clang -DCMAKE_BUILD_TYPE=Debug -DSITCALC_SANITIZE=ON -DSITCALC_WERROR=ON
	$(CMAKE) --build build-asan-clang -j $(JOBS)
	cd build-asan-clang && ctest --output-on-failure -j $(JOBS)

# Every test under ThreadSanitizer, the two networks computed on two threads
# among them.
tsan:
	$(CMAKE) -S . -B build-tsan -DCMAKE_BUILD_TYPE=Debug -DSITCALC_TSAN=ON -DSITCALC_WERROR=ON
	$(CMAKE) --build build-tsan -j $(JOBS)
	cd build-tsan && TSAN_OPTIONS="halt_on_error=1 $(TSAN_OPTIONS)" ctest --output-on-failure -j $(JOBS)

FUZZ_SECONDS ?= 60
fuzz:
	CXX=clang++ $(CMAKE) -S . -B build-fuzz -DCMAKE_BUILD_TYPE=Debug -DSITCALC_FUZZ=ON -DSITCALC_TESTS=OFF -DSITCALC_WERROR=OFF
	$(CMAKE) --build build-fuzz -j $(JOBS)
	@set -e; for f in build-fuzz/fuzz/*; do \
	  { [ -f "$$f" ] && [ -x "$$f" ]; } || continue; n=$$(basename $$f); mkdir -p build-fuzz/corpus/$$n; \
	  seeds=testdata/fuzz/$$n; [ -d $$seeds ] || seeds=; \
	  echo "== $$n"; "$$f" -max_total_time=$(FUZZ_SECONDS) -artifact_prefix=build-fuzz/$$n- build-fuzz/corpus/$$n $$seeds; done

install: build
	$(CMAKE) --install $(BUILD) --prefix $(PREFIX)

clean:
	rm -rf $(BUILD) build-bench build-asan build-asan-clang build-tsan build-fuzz
