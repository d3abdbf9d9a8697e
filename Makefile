# Front door: make deps | build | test | demo | bench | soak | fuzz | dist | clean
BUILD  ?= build
JOBS   ?= $(shell nproc)
NATIVE := $(BUILD)/native
WIN32  := $(BUILD)/win32
# The x86_64 build of the same sources: for the benchmarks only (native speed under 64-bit Wine).
WIN64  := $(BUILD)/win64

.PHONY: all deps build native win32 win64 test test-native test-win32 test-win64 demo bench soak fuzz dist clean

all: build

deps:
	@bash tools/setup-deps.sh

$(NATIVE)/CMakeCache.txt: | deps
	cmake -S . -B $(NATIVE) -DCMAKE_BUILD_TYPE=Debug

$(WIN32)/CMakeCache.txt: | deps
	cmake -S . -B $(WIN32) -DCMAKE_BUILD_TYPE=Release -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake

$(WIN64)/CMakeCache.txt: | deps
	cmake -S . -B $(WIN64) -DCMAKE_BUILD_TYPE=Release -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-x86_64.cmake

native: deps $(NATIVE)/CMakeCache.txt
	cmake --build $(NATIVE) -j $(JOBS)

win32: deps $(WIN32)/CMakeCache.txt
	cmake --build $(WIN32) -j $(JOBS)

win64: deps $(WIN64)/CMakeCache.txt
	cmake --build $(WIN64) -j $(JOBS)

build: native win32

test: build
	@bash tools/run-tests.sh $(NATIVE) $(WIN32)

test-native: native
	@bash tools/run-tests.sh $(NATIVE) ""

test-win32: win32
	@bash tools/run-tests.sh "" $(WIN32)

# The Windows suite on the x86_64 build, under 64-bit Wine: not part of test, which checks the
# deliverables; a quick way to see that the 64-bit build behaves before benchmarking it.
test-win64: win64
	@WINE_ARCH=win64 bash tools/run-tests.sh "" $(WIN64)

demo: build
	@bash tools/demo.sh $(WIN32)

bench: build win64
	cmake --build $(WIN32) --target bench_programs -j $(JOBS)
	cmake --build $(WIN64) --target bench_programs -j $(JOBS)
	@bash bench/run.sh $(NATIVE) $(WIN32) $(WIN64)

dist: win32
	@bash tools/dist.sh $(WIN32) $(BUILD)/dist

# Load, faults and soak at full size, one table at the end (tens of minutes; SOAK_ONLY=regex
# picks scenarios); make test runs a short version of each.
soak: win32
	@SOAK_ONLY="$(SOAK_ONLY)" bash tests/reliability/run.sh $(WIN32)

# The budget per target: make fuzz FUZZ_RUNS=10000000 (executions) or FUZZ_SECONDS=600 (the
# default); FUZZ_TARGETS=regex picks targets by name.
fuzz: deps
	@FUZZ_RUNS="$(FUZZ_RUNS)" FUZZ_SECONDS="$(FUZZ_SECONDS)" FUZZ_TARGETS="$(FUZZ_TARGETS)" \
	  bash tools/fuzz.sh $(BUILD)/fuzz

clean:
	rm -rf $(BUILD)
