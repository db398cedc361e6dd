# make            the optimised program, build/tova
# make run        build it and open the sample game (GAME=folder for another, ARGS="..." for options)
# make test       build and run every test
# make bench      build and run the benchmarks
# make sanitize   the tests under AddressSanitizer and UndefinedBehaviorSanitizer
# make format     rewrite the sources in the project's style (check-format only reports)

GAME ?= build/sample
JOBS ?= $(shell nproc)
SOURCES = $(shell find src tests tools examples bench fuzz -name '*.h' -o -name '*.cpp' 2>/dev/null)

CONFIGURE = cmake -G Ninja --log-level=WARNING
CTEST = ctest --output-on-failure --no-tests=error --timeout 900 -j$(JOBS)
CHECKED = -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=None -DCMAKE_CXX_FLAGS="-O1 -g1"

.PHONY: all run test bench sanitize format check-format clean

all:
	@scripts/install-packages.sh build
	@test -f build/build.ninja || $(CONFIGURE) -B build -DTOVA_TESTS=OFF
	@cmake --build build --target tova

run: all
	@cmake --build build --target sample
	build/tova "$(GAME)" $(ARGS)

test:
	@scripts/install-packages.sh build test
	@$(CONFIGURE) -B build -DTOVA_TESTS=ON
	@cmake --build build
	@$(CTEST) --test-dir build

bench:
	@scripts/install-packages.sh build test dev
	@$(CONFIGURE) -B build -DTOVA_TESTS=ON -DTOVA_BENCHMARKS=ON
	@cmake --build build --target benchmarks
	@set -e; for benchmark in build/bench/*_bench; do $$benchmark; done

sanitize:
	@scripts/install-packages.sh build test dev
	@$(CONFIGURE) -B build-sanitize $(CHECKED) -DTOVA_SANITIZE=address,undefined
	@cmake --build build-sanitize
	@$(CTEST) --test-dir build-sanitize

format:
	@clang-format -i $(SOURCES)

check-format:
	@clang-format --dry-run --Werror $(SOURCES)

clean:
	rm -rf build build-*
