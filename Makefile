# Front door: every target does the whole set-up it needs on a fresh machine.
BUILD    ?= build
JOBS     ?= $(shell nproc)
CMAKE    ?= cmake
BUILD_TYPE ?= RelWithDebInfo
CMAKE_ARGS ?=
ifeq ($(WERROR),1)
CMAKE_ARGS += -DWERROR=ON
endif
ifneq ($(SANITIZE),)
CMAKE_ARGS += -DSANITIZE=$(SANITIZE)
endif

.PHONY: all bootstrap configure build run test test-sanitizers bench fuzz clean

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

# The tests again with address and undefined-behaviour sanitizers, then with
# the thread sanitizer; the real-desktop tests are left to the plain run.
test-sanitizers: export LSAN_OPTIONS = suppressions=$(CURDIR)/scripts/lsan.supp print_suppressions=0
test-sanitizers: export UBSAN_OPTIONS = print_stacktrace=1
test-sanitizers:
	@$(MAKE) --no-print-directory test BUILD=build-asan SANITIZE=address,undefined CTEST_ARGS="-LE sdl"
	@$(MAKE) --no-print-directory test BUILD=build-tsan SANITIZE=thread CTEST_ARGS="-LE sdl"

bench: build
	@scripts/bench $(BUILD)

fuzz: bootstrap
	@scripts/fuzz $(FUZZ_SECONDS)

clean:
	rm -rf $(BUILD) build-asan build-tsan build-fuzz
