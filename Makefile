# make test   set-up, build, all tests, then all of them again under ASan/UBSan,
#             then a short run of each fuzz target
# make check  build into build/ and run its tests once (no set-up, sanitizers or fuzzing)
# make build  set-up and build into build/ (programs in build/bin/)
# make bench  optimised build into build/, then the phonebook's, the start-up's (with
#             the agent's) and the collector's performance figures (make
#             bench-collector: the collector's alone), and real calls in the
#             user-mode Linux guest (make bench-guest: those alone)
# make demo   build, then the sample device with the collector and the dialer (build/demo/)
# make demo-reset  forget the demo's device, records and screenshots
# make package  build, then the Debian package build/corvane_VERSION_ARCH.deb
# make fuzz   the parsers' fuzz targets (clang++, build-fuzz/), each for FUZZ_SECONDS
BUILD      ?= build
ASAN_BUILD ?= build-asan
JOBS       ?= $(shell nproc)
CMAKE_GEN  := -G Ninja

.PHONY: all setup configure build test check test-asan clean

all: build

setup:
	@scripts/setup

configure: setup
	cmake -S . -B $(BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo

build: configure
	cmake --build $(BUILD) -j $(JOBS)

# The developer's loop: configures only a tree that has not been yet.
check:
	@test -f $(BUILD)/build.ninja || cmake -S . -B $(BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(BUILD) -j $(JOBS)
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)
	$(MAKE) test-asan
	$(MAKE) fuzz-smoke

# Every test under ASan and UBSan, the Qt and end-to-end ones included: the
# programs those start are the sanitized ones of $(ASAN_BUILD), and inherit the
# options. testing/sanitizers/ holds the suppressions of the toolkit's own reports.
# ASan and LSan reports go to files, so that one from a process whose exit
# status no test reads (an agent the dialer starts, a server that is stopped)
# still fails the run; UBSan stops the process at its first report.
SANITIZER_SUPP := $(CURDIR)/testing/sanitizers
SANITIZER_LOGS  = $(abspath $(ASAN_BUILD))/sanitizer-reports
test-asan: setup
	cmake -S . -B $(ASAN_BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Debug \
	  -DCORVANE_TOOLKIT_FREE_ONLY=OFF -DCORVANE_SANITIZE=ON
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	rm -rf $(SANITIZER_LOGS) && mkdir -p $(SANITIZER_LOGS)
	cd $(ASAN_BUILD) || exit 1; status=0; \
	  ASAN_OPTIONS=detect_leaks=1:log_path=$(SANITIZER_LOGS)/report \
	  LSAN_OPTIONS=suppressions=$(SANITIZER_SUPP)/lsan.supp:print_suppressions=0 \
	  UBSAN_OPTIONS=print_stacktrace=1:suppressions=$(SANITIZER_SUPP)/ubsan.supp \
	  ctest --output-on-failure -j $(JOBS) || status=$$?; \
	  if [ -n "$$(ls -A $(SANITIZER_LOGS))" ]; then \
	    cat $(SANITIZER_LOGS)/*; echo "test-asan: sanitizer reports above (in $(SANITIZER_LOGS))"; exit 1; \
	  fi; exit $$status

clean:
	rm -rf $(BUILD) $(ASAN_BUILD)

.PHONY: bench bench-collector bench-guest
bench: configure
	cmake --build $(BUILD) -j $(JOBS) --target phonebook_bench startup_bench collector_bench
	$(BUILD)/bin/phonebook_bench
	$(BUILD)/bin/startup_bench
	$(BUILD)/bin/collector_bench $(COLLECTOR_BENCH)
	$(MAKE) bench-guest

# Real calls in a user-mode Linux guest (docs/PERFORMANCE.md, "Calls in the
# guest"): pppd with chat, ras dial and the dialer, GUEST_ROUNDS calls each.
GUEST_ROUNDS ?= 6
bench-guest: configure
	cmake --build $(BUILD) -j $(JOBS)
	CORVANE_BUILD_DIR=$(abspath $(BUILD)) python3 testing/uml/bench_calls.py --rounds $(GUEST_ROUNDS)

# The collector under load alone (docs/PERFORMANCE.md). COLLECTOR_BENCH takes
# the program's options: --baseline N (the one-at-a-time server's uploads/s
# for the ratio), --pg URI (PostgreSQL with 1 and 4 collector processes).
bench-collector: configure
	cmake --build $(BUILD) -j $(JOBS) --target collector_bench
	$(BUILD)/bin/collector_bench $(COLLECTOR_BENCH)

# Each fuzz target for FUZZ_SECONDS; a few seconds each over the seeds in `make test`.
FUZZ_SECONDS ?= 60
.PHONY: fuzz fuzz-smoke
fuzz: setup
	FUZZ_SECONDS=$(FUZZ_SECONDS) scripts/fuzz run

fuzz-smoke: setup
	scripts/fuzz smoke

.PHONY: demo demo-reset
demo: build
	BUILD=$(BUILD) scripts/demo

demo-reset:
	rm -rf $(BUILD)/demo

# make package  the Debian package of build/, packed by CPack from the tree just
#               built (no second build): build/corvane_VERSION_ARCH.deb
.PHONY: package
package: build
	cmake --build $(BUILD) --target package
