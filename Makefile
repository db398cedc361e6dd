# make            the optimised program, build/tova
# make run        build it and open the sample game (GAME=folder for another, ARGS="..." for options)
# make test       build and run every test
# make bench      build and run the benchmarks
# make sanitize   the tests under AddressSanitizer and UndefinedBehaviorSanitizer
# make races      the audio tests under ThreadSanitizer
# make fuzz       run each fuzz target (for FUZZ_SECONDS, 15 unless given)
# make tidy       clang-tidy over all but the tests
# make windows    tova.exe, the sample and the tests for Windows in build-windows (the libraries are
#                 cross-built once, into the cache folder)
# make windows-test  those tests under Wine, and the sample's frames against the Linux build's
# make format     rewrite the sources in the project's style (check-format only reports)

GAME ?= build/sample
JOBS ?= $(shell nproc)
FUZZ_SECONDS ?= 15
SOURCES = $(shell find src tests tools examples bench fuzz -name '*.h' -o -name '*.cpp' 2>/dev/null)

CONFIGURE = cmake -G Ninja --log-level=WARNING
BUILD = CMAKE_BUILD_PARALLEL_LEVEL=$(JOBS) cmake --build
CTEST = ctest --output-on-failure --no-tests=error --timeout 900 -j$(JOBS)
CHECKED = -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=None -DCMAKE_CXX_FLAGS="-O1 -g1"
# A test that needs real movies and sounds gives this reason when it skips; others skip for theirs.
SKIPPED = awk '/^TOVA_MEDIA_DIR is not set$$/ { n++ } END { if (n) print n (n > 1 ? " tests were" : \
  " test was") " skipped, for want of TOVA_MEDIA_DIR" }' build/Testing/Temporary/LastTest.log

.PHONY: all run test benchmarks bench sanitize races fuzz tidy windows windows-test format \
  check-format clean

all:
	@scripts/install-packages.sh build
	@test -f build/build.ninja || $(CONFIGURE) -B build -DTOVA_TESTS=OFF
	@$(BUILD) build --target tova

# Whether there is a display is known at once, and the build takes minutes.
run:
	@[ "$$(uname)" != Linux ] || [ -n "$$DISPLAY$$WAYLAND_DISPLAY" ] || [ -n "$(findstring --headless,$(ARGS))" ] || \
	  { echo 'There is no display to open the game in: run it under one, or as' \
	    'xvfb-run make run, or make run ARGS="--headless --dump 100:build/frame.png".' >&2; exit 1; }
	@$(MAKE) --no-print-directory all
	@$(BUILD) build --target sample
	build/tova "$(GAME)" $(ARGS)

test:
	@scripts/install-packages.sh build test
	@$(CONFIGURE) -B build -DTOVA_TESTS=ON
	@$(BUILD) build
	@$(CTEST) --test-dir build; passed=$$?; $(SKIPPED); exit $$passed

benchmarks:
	@scripts/install-packages.sh build test dev
	@$(CONFIGURE) -B build -DTOVA_TESTS=ON -DTOVA_BENCHMARKS=ON
	@$(BUILD) build --target benchmarks

bench: benchmarks
	@set -e; for benchmark in build/bench/*_bench; do $$benchmark; done

sanitize:
	@scripts/install-packages.sh build test dev
	@$(CONFIGURE) -B build-sanitize $(CHECKED) -DTOVA_SANITIZE=address,undefined
	@$(BUILD) build-sanitize
	@$(CTEST) --test-dir build-sanitize

races:
	@scripts/install-packages.sh build test dev
	@$(CONFIGURE) -B build-races $(CHECKED) -DTOVA_SANITIZE=thread
	@$(BUILD) build-races --target audio_test
	@$(CTEST) --test-dir build-races -R '^audio_test$$'

fuzz:
	@scripts/install-packages.sh build test dev
	@$(CONFIGURE) -B build-fuzz $(CHECKED) -DTOVA_SANITIZE=address,undefined -DTOVA_FUZZERS=ON
	@$(BUILD) build-fuzz --target fuzzers
	@JOBS=$(JOBS) scripts/fuzz.sh $(FUZZ_SECONDS)

tidy:
	@scripts/install-packages.sh build test dev
	@$(CONFIGURE) -B build-tidy $(CHECKED) -DTOVA_TESTS=OFF
	@find src tools examples -name '*.cpp' | xargs -P$(JOBS) -n1 clang-tidy -p build-tidy --quiet \
	  --extra-arg=-fno-caret-diagnostics

windows:
	@scripts/install-packages.sh build windows
	@prefix=$$(JOBS=$(JOBS) scripts/windows-libraries.sh) && \
	  $(CONFIGURE) -B build-windows -DCMAKE_TOOLCHAIN_FILE=$$prefix/toolchain.cmake -DTOVA_TESTS=ON
	@$(BUILD) build-windows

windows-test: windows
	@scripts/install-packages.sh build test
	@$(CTEST) --test-dir build-windows
	@$(CONFIGURE) -B build -DTOVA_TESTS=ON
	@$(BUILD) build --target tova sample sample_test
	@TOVA_WINDOWS_PROGRAM="env WINEPREFIX=$(CURDIR)/build-windows/wine WINEDEBUG=-all \
	  /usr/lib/wine/wine64 $(CURDIR)/build-windows/tova.exe" \
	  build/tests/sample_test --gtest_brief=1 --gtest_filter='*WindowsBuild'

format:
	@clang-format -i $(SOURCES)

check-format:
	@clang-format --dry-run --Werror $(SOURCES)

clean:
	rm -rf build build-*
