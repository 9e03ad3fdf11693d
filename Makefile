# The two commands a newcomer needs: `make test` and `make demo`. Both install what is
# missing, build what changed and are quick when nothing did.
BUILD    ?= build
NATIVE   := $(BUILD)/native
CROSS    := $(BUILD)/win32
WASM     := $(BUILD)/wasm
WASMDEPS := $(BUILD)/deps/wasm
BENCH    := $(BUILD)/bench
JPEG     := $(BUILD)/deps/libjpeg-i686
DEFLATE  := $(BUILD)/deps/libdeflate-i686
BOOST    := $(BUILD)/deps/boost-headers
JOBS     ?= $(shell nproc)
MAKEFLAGS += --no-print-directory
# `make fuzz` runs each fuzz target FUZZ_SECONDS, FUZZ_JOBS targets at a time; `make test`
# runs them all within about FUZZ_TEST_SECONDS.
FUZZ_SECONDS      ?= 300
FUZZ_TEST_SECONDS ?= 60
FUZZ_JOBS         ?= $(shell nproc)

# emscripten's tools run under node and need Debian's node modules (acorn).
export NODE_PATH := $(or $(NODE_PATH),/usr/share/nodejs)

.PHONY: all deps build native cross wasm test test-native test-wine fuzz demo bench clean

all: build

deps:
	@scripts/install-packages.sh
	@scripts/build-libjpeg.sh $(abspath $(JPEG))
	@scripts/build-libdeflate.sh $(abspath $(DEFLATE))
	@scripts/link-boost-headers.sh $(abspath $(BOOST))

$(NATIVE)/CMakeCache.txt: | deps
	CC=clang CXX=clang++ cmake -S . -B $(NATIVE) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null

$(WASM)/CMakeCache.txt: | deps
	emcmake cmake -S . -B $(WASM) -DCMAKE_BUILD_TYPE=Release \
	  -DPANECAST_WASM_DEPS=$(abspath $(WASMDEPS)) >/dev/null

$(CROSS)/CMakeCache.txt: | deps
	cmake -S . -B $(CROSS) -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake \
	  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPANECAST_LIBJPEG_PREFIX=$(abspath $(JPEG)) \
	  -DPANECAST_LIBDEFLATE_PREFIX=$(abspath $(DEFLATE)) \
	  -DPANECAST_BOOST_PREFIX=$(abspath $(BOOST)) >/dev/null

native: deps $(NATIVE)/CMakeCache.txt
	cmake --build $(NATIVE) -j$(JOBS)

cross: deps $(CROSS)/CMakeCache.txt
	cmake --build $(CROSS) -j$(JOBS)

# The web attendee's decoder and page, in $(WASM)/site.
wasm: deps
	@scripts/build-wasm-deps.sh $(abspath $(WASMDEPS))
	@$(MAKE) $(WASM)/CMakeCache.txt
	cmake --build $(WASM) -j$(JOBS)

build: native cross wasm

test: build
	FUZZ_JOBS=$(FUZZ_JOBS) scripts/run-tests.sh $(BUILD) $(FUZZ_TEST_SECONDS)

fuzz: native
	FUZZ_JOBS=$(FUZZ_JOBS) scripts/run-fuzzers.sh $(BUILD) $(FUZZ_SECONDS)

demo: build
	WINEPREFIX=$(abspath $(BUILD))/wineprefix PANECAST_SESSION_KEEPER=$(abspath $(CROSS))/bin/session_keeper.exe \
	  scripts/wine-session.sh --display-from-env scripts/demo.sh $(BUILD)

bench: cross wasm
	CC=clang CXX=clang++ cmake -S . -B $(BENCH) -DCMAKE_BUILD_TYPE=Release \
	  -DPANECAST_SANITIZE=OFF -DPANECAST_FUZZ=OFF >/dev/null
	cmake --build $(BENCH) -j$(JOBS)
	scripts/run-benchmarks.sh $(BENCH) $(CROSS)

clean:
	rm -rf $(NATIVE) $(CROSS) $(WASM) $(BENCH)
