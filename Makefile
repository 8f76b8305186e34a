# Front door: every target does the whole set-up it needs on a fresh machine.
BUILD    ?= build
JOBS     ?= $(shell nproc)
CMAKE    ?= cmake
BUILD_TYPE ?= RelWithDebInfo
CMAKE_ARGS ?=
ifeq ($(WERROR),1)
CMAKE_ARGS += -DWERROR=ON
endif

.PHONY: all bootstrap configure build run demo test bench fuzz clean

all: build

bootstrap:
	@scripts/bootstrap

configure: bootstrap
	@$(CMAKE) -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) $(CMAKE_ARGS) >/dev/null

build: configure
	@$(CMAKE) --build $(BUILD) -j $(JOBS)

run: build
	@scripts/run $(BUILD)

test: build
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS) $(CTEST_ARGS)

bench: build
	@scripts/bench $(BUILD)

fuzz: bootstrap
	@scripts/fuzz $(FUZZ_SECONDS)

clean:
	rm -rf $(BUILD) build-fuzz
