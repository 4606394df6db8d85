# make test   set-up, build, all tests, then the toolkit-free tests again under ASan/UBSan
# make build  set-up and build into build/ (programs in build/bin/)
# make bench  optimised build into build/, then the phonebook's performance figures
BUILD      ?= build
ASAN_BUILD ?= build-asan
JOBS       ?= $(shell nproc)
CMAKE_GEN  := -G Ninja

.PHONY: all setup configure build test test-asan clean

all: build

setup:
	@scripts/setup

configure: setup
	cmake -S . -B $(BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo

build: configure
	cmake --build $(BUILD) -j $(JOBS)

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)
	$(MAKE) test-asan

test-asan: setup
	cmake -S . -B $(ASAN_BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Debug \
	  -DCORVANE_TOOLKIT_FREE_ONLY=ON -DCORVANE_SANITIZE=ON
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	cd $(ASAN_BUILD) && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
	  ctest --output-on-failure -j $(JOBS)

clean:
	rm -rf $(BUILD) $(ASAN_BUILD)

.PHONY: bench
bench: configure
	cmake --build $(BUILD) -j $(JOBS) --target phonebook_bench
	$(BUILD)/bin/phonebook_bench
