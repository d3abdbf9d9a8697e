# Front door: make deps | build | test | demo | bench | fuzz | dist | clean
BUILD  ?= build
JOBS   ?= $(shell nproc)
NATIVE := $(BUILD)/native
WIN32  := $(BUILD)/win32

.PHONY: all deps build native win32 test test-native test-win32 demo bench fuzz dist clean

all: build

deps:
	@bash tools/setup-deps.sh

$(NATIVE)/CMakeCache.txt: | deps
	cmake -S . -B $(NATIVE) -DCMAKE_BUILD_TYPE=Debug

$(WIN32)/CMakeCache.txt: | deps
	cmake -S . -B $(WIN32) -DCMAKE_BUILD_TYPE=Release -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake

native: deps $(NATIVE)/CMakeCache.txt
	cmake --build $(NATIVE) -j $(JOBS)

win32: deps $(WIN32)/CMakeCache.txt
	cmake --build $(WIN32) -j $(JOBS)

build: native win32

test: build
	@bash tools/run-tests.sh $(NATIVE) $(WIN32)

test-native: native
	@bash tools/run-tests.sh $(NATIVE) ""

test-win32: win32
	@bash tools/run-tests.sh "" $(WIN32)

demo: build
	@bash tools/demo.sh $(WIN32)

bench: build
	@bash bench/run.sh $(NATIVE) $(WIN32)

dist: win32
	@bash tools/dist.sh $(WIN32) $(BUILD)/dist

fuzz: deps
	@bash tools/fuzz.sh $(BUILD)/fuzz $${FUZZ_SECONDS:-600}

clean:
	rm -rf $(BUILD)
