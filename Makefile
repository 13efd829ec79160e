# The commands a newcomer needs; see README.md.
#   make test   install what is missing, build with sanitizers, run every test
#   make run    install what is missing, build a release build, start the game
#   make bench  build and run the benchmarks
#   make bench-smoke  build the benchmarks and run each for a moment (one short pass)
#   make tsan   build the background-loading tests with ThreadSanitizer and run them
#   make fuzz   build the fuzz targets with clang's libFuzzer and run each a while
#   make coverage  build with clang's coverage, run the end-to-end scenarios, print the share of
#               the game's lines and functions they run, per library

JOBS        ?= $(shell nproc)
TEST_DIR    ?= build/test
RELEASE_DIR ?= build/release
BENCH_DIR   ?= build/bench
FUZZ_DIR    ?= build/fuzz
TSAN_DIR    ?= build/tsan
COVERAGE_DIR ?= build/coverage
FUZZ_TIME   ?= 60
# The sanitizer builds (test, tsan, fuzz) use clang: it compiles the
# sanitized code in about two thirds of GCC's time, and its sanitizer
# runtimes come with Debian's libclang-rt package.
SANITIZER_CC  ?= clang
SANITIZER_CXX ?= clang++
SANITIZER_PACKAGES ?= clang libclang-rt-14-dev
SANITIZER_COMPILERS = -DCMAKE_C_COMPILER=$(SANITIZER_CC) -DCMAKE_CXX_COMPILER=$(SANITIZER_CXX)
# A build folder configured before with another compiler is configured
# afresh: on a change of compiler CMake empties its cache and drops the
# options given with the change, which left a test build without its
# sanitizers.
fresh_unless_sanitizer_compiler = $(shell f=$(1)/CMakeCache.txt; \
  [ -f $$f ] && ! grep -qx "CMAKE_CXX_COMPILER:[A-Z]*=$$(command -v $(SANITIZER_CXX))" $$f && echo --fresh)
WORLD_DIR   ?= $(RELEASE_DIR)/world

.PHONY: deps test tsan run bench bench-smoke fuzz coverage format clean

deps:
	@bash tools/install-deps.sh

test: deps
	@bash tools/install-deps.sh $(SANITIZER_PACKAGES)
	cmake $(call fresh_unless_sanitizer_compiler,$(TEST_DIR)) -S . -B $(TEST_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DROVAN_SANITIZE=ON $(SANITIZER_COMPILERS)
	cmake --build $(TEST_DIR) -j $(JOBS)
	cd $(TEST_DIR) && ctest --output-on-failure -j $(JOBS)

# The tests of the threads that meet: the module pump and the streaming
# that rides on it.
tsan: deps
	@bash tools/install-deps.sh $(SANITIZER_PACKAGES)
	cmake $(call fresh_unless_sanitizer_compiler,$(TSAN_DIR)) -S . -B $(TSAN_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DROVAN_TSAN=ON $(SANITIZER_COMPILERS)
	cmake --build $(TSAN_DIR) -j $(JOBS) --target engine_world_thread_tests
	cd $(TSAN_DIR) && ctest --output-on-failure -j $(JOBS) -L threads

# What the end-to-end scenarios, played through the game's own input, run of
# the game's code. Every program the scenarios start writes its counts into
# the profiles folder; a failing scenario is reported after the figures.
coverage: deps
	@bash tools/install-deps.sh $(SANITIZER_PACKAGES) llvm-14
	cmake $(call fresh_unless_sanitizer_compiler,$(COVERAGE_DIR)) -S . -B $(COVERAGE_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release -DROVAN_COVERAGE=ON $(SANITIZER_COMPILERS)
	cmake --build $(COVERAGE_DIR) -j $(JOBS) --target e2e_tests
	rm -rf $(COVERAGE_DIR)/profiles
	cd $(COVERAGE_DIR) && LLVM_PROFILE_FILE=$(abspath $(COVERAGE_DIR))/profiles/%p-%m.profraw \
	  ctest --output-on-failure -j $(JOBS) -L e2e; status=$$?; \
	  bash $(abspath tools/coverage-report.sh) $(abspath $(COVERAGE_DIR)) $(abspath .); exit $$status

run: deps
	cmake -S . -B $(RELEASE_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release -DROVAN_BUILD_TESTS=OFF
	cmake --build $(RELEASE_DIR) -j $(JOBS)
	@if [ -x $(RELEASE_DIR)/testkit/rovan_sample_world ]; then \
	  $(RELEASE_DIR)/testkit/rovan_sample_world $(WORLD_DIR); \
	else mkdir -p $(WORLD_DIR); fi
	cd $(WORLD_DIR) && $(abspath $(RELEASE_DIR))/game/rovan

# Every benchmark program runs, a failing one does not stop the others; the
# failures are named at the end. The smoke gives each benchmark the
# shortest run (one pass of each, set-up included), so that none rots
# unnoticed; its figures mean nothing.
BENCH_ARGS ?=
bench: deps
	cmake -S . -B $(BENCH_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release -DROVAN_BUILD_TESTS=OFF -DROVAN_BUILD_BENCH=ON
	cmake --build $(BENCH_DIR) -j $(JOBS)
	@failed=""; for b in $$(cat $(BENCH_DIR)/bench_list.txt); do \
	  echo "== $$b"; (cd $(BENCH_DIR) && ./bench/$$b $(BENCH_ARGS)) || failed="$$failed $$b"; \
	done; \
	if [ -n "$$failed" ]; then echo "Benchmarks that failed:$$failed"; exit 1; fi

bench-smoke:
	@$(MAKE) --no-print-directory bench BENCH_ARGS="--benchmark_min_time=0.0001"

fuzz: deps
	@bash tools/install-deps.sh $(SANITIZER_PACKAGES)
	cmake $(call fresh_unless_sanitizer_compiler,$(FUZZ_DIR)) -S . -B $(FUZZ_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo $(SANITIZER_COMPILERS) \
	  -DROVAN_SANITIZE=ON -DROVAN_LIBFUZZER=ON -DROVAN_BUILD_TESTS=OFF
	cmake --build $(FUZZ_DIR) -j $(JOBS)
	@while read target corpus; do \
	  work=$(FUZZ_DIR)/corpus/$$(basename $$target); mkdir -p $$work; \
	  echo "== $$(basename $$target) ($(FUZZ_TIME) s)"; \
	  $$target -max_total_time=$(FUZZ_TIME) $$work $$corpus || exit 1; \
	done < $(FUZZ_DIR)/fuzz_list.txt

format:
	@git ls-files '*.cpp' '*.h' | xargs clang-format -i

clean:
	rm -rf build
