# Front door: every target does the whole set-up it needs on a fresh machine.
BUILD    ?= build
JOBS     ?= $(shell nproc)
CMAKE    ?= cmake
BUILD_TYPE ?= RelWithDebInfo
CMAKE_ARGS ?=
PREFIX   ?= /usr/local
ifeq ($(WERROR),1)
CMAKE_ARGS += -DWERROR=ON
endif
ifneq ($(SANITIZE),)
CMAKE_ARGS += -DSANITIZE=$(SANITIZE)
endif

.PHONY: all bootstrap configure build run test test-sanitizers bench fuzz dist install uninstall deb clean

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
# the thread sanitizer, the real-desktop tests under Xvfb among them; the
# package tests are left to the plain run.
test-sanitizers: export LSAN_OPTIONS = suppressions=$(CURDIR)/scripts/lsan.supp print_suppressions=0
test-sanitizers: export UBSAN_OPTIONS = print_stacktrace=1
# The thread sanitizer waits a second at every exit; the tests start and end
# the programs hundreds of times.
test-sanitizers: export TSAN_OPTIONS = atexit_sleep_ms=0
test-sanitizers:
	@$(MAKE) --no-print-directory test BUILD=build-asan SANITIZE=address,undefined CTEST_ARGS="-LE package"
	@$(MAKE) --no-print-directory test BUILD=build-tsan SANITIZE=thread CTEST_ARGS="-LE package"

bench: dist
	@scripts/bench $(BUILD)

# The distribution directory $(BUILD)/dist/ and an archive of it.
dist: build
	@$(CMAKE) --build $(BUILD) --target dist

fuzz: bootstrap
	@scripts/fuzz $(FUZZ_SECONDS)

# `make build && sudo make install` must not build again as root, which
# would leave files in the build directory that its owner cannot replace.
# What was installed, DESTDIR and all, is kept apart from CMake's own list,
# which leaves DESTDIR out and which the package and its tests overwrite.
install:
	@if [ -d $(BUILD) ] && [ "$$(stat -c %u $(BUILD))" != "$$(id -u)" ]; then \
	  echo "install: installing $(BUILD) as it was last built"; \
	else $(MAKE) --no-print-directory build; fi
	@DESTDIR="$(DESTDIR)" $(CMAKE) --install $(BUILD) --prefix "$(PREFIX)"
	@sed 's|^|$(DESTDIR)|' $(BUILD)/install_manifest.txt >$(BUILD)/installed-files

uninstall:
	@[ -f $(BUILD)/installed-files ] || { echo "uninstall: nothing was installed from $(BUILD)"; exit 1; }
	@xargs -d '\n' rm -fv -- <$(BUILD)/installed-files
	@sed -n -e 's|/orvane/drivers/[^/]*$$|/orvane/drivers|p' -e 's|/orvane/[^/]*$$|/orvane|p' $(BUILD)/installed-files | \
	  sort -ur | xargs -r -d '\n' rmdir --ignore-fail-on-non-empty
	@rm -f $(BUILD)/installed-files

deb: build
	@scripts/deb $(BUILD)

clean:
	rm -rf $(BUILD) build-asan build-tsan build-fuzz
