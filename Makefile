# Orblix: two commands do all the set-up on a fresh Debian 12 machine.
#   make play   install what is missing, build, play the game
#   make test   install what is missing, build, run every test
JOBS ?= $(shell nproc)
BUILD ?= build
ASAN_BUILD ?= build-asan
CMAKE_FLAGS ?=

.PHONY: play test build deps test-asan bench assets clean format

deps:
	@bash tools/install-deps.sh

build: deps
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release $(CMAKE_FLAGS)
	@cmake --build $(BUILD) -j$(JOBS)

# make play ARGS="--level 5": flags for the game (orblix --help lists them).
play: build
	@bash tools/play.sh $(BUILD) $(ARGS)

test: build
	@cd $(BUILD) && ctest --output-on-failure -j$(JOBS) --timeout 600

test-asan: deps
	@cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DORBLIX_SANITIZE=ON $(CMAKE_FLAGS)
	@cmake --build $(ASAN_BUILD) -j$(JOBS)
	@cd $(ASAN_BUILD) && ctest --output-on-failure -j$(JOBS) --timeout 900

# Remakes every picture, sound and font from its sources (the outputs are committed).
assets: build
	@bash tools/install-deps.sh assets
	@cmake --build $(BUILD) --target regenerate-assets

bench: build
	@$(BUILD)/bin/orblix-bench

format:
	@git ls-files '*.cpp' '*.h' | xargs clang-format -i

clean:
	@rm -rf $(BUILD) $(ASAN_BUILD)

# The browser build (docs/web.md): `make web` writes the page to
# build-web/; `make play-web` serves it with the game server on the
# loopback and prints the address to open.
WEB_BUILD ?= build-web
EMSCRIPTEN_TOOLCHAIN ?= /usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake
WEB_PORT ?= 8080
.PHONY: web play-web

web: deps
	@NODE_PATH=/usr/share/nodejs cmake -S web -B $(WEB_BUILD)/.build -DCMAKE_BUILD_TYPE=Release \
		-DCMAKE_TOOLCHAIN_FILE=$(EMSCRIPTEN_TOOLCHAIN) -DORBLIX_WEB_OUT=$(abspath $(WEB_BUILD)) $(CMAKE_FLAGS)
	@NODE_PATH=/usr/share/nodejs cmake --build $(WEB_BUILD)/.build -j$(JOBS)

play-web: web build
	@bash tools/play-web.sh $(BUILD) $(WEB_BUILD) $(WEB_PORT)
