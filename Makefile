# Every target; `make help` prints this list. Each installs what it needs first (scripts/setup.sh).
#   make run         build the program alone and start it under Wine (a screenshot without a display)
#   make test        build and run every test: the unit tests (native, with ASan and UBSan), then the
#                    Win32 build's: the exe's files, the real program and its package under Wine,
#                    side by side (WINE_JOBS at once), each suite in a Wine prefix of its own,
#                    as Windows 7 SP1 (Wine's default) or WINDOWS=win2k|winxp|win7|win81|win10
#   make unit        only the native unit tests, quickly
#   make win32       the Win32 build in build/win32: the program, its installer package and the
#                    tests, without running them (ctest --test-dir build/win32 -R NAME runs some)
#   make package     the installer package (MSI), the zip and their SHA-256 sums in build/dist/;
#                    signed with SIGN_PKCS12=site.p12 SIGN_PASSWORD_FILE=pass.txt [SIGN_TIMESTAMP_URL=url],
#                    or with the signatures in SIGNATURES=dir
#   make signatures  the signatures of a signed build/dist/, into SIGNATURES (build/signatures)
#   make fuzz        each fuzz target for a bounded time (FUZZ_SECONDS, 60), growing its corpus
#   make bench       benchmarks of the program against a bare Win32 program
#   make pictures    the pictures of the window and the tray menu (docs/), at 100 % and 150 %
#   make setup-native  install only what the native build needs; setup-full: what every target needs
#   make test-slow   the Win32 build's tests (TESTS=regex, default all) side by side as make test
#                    runs them, each under a CPU quota of 40 % of one core; make test-loaded: beside
#                    a CPU hog on every core (scripts/slow-test.sh)
#   make clean       remove the build folder
#   make help        this list
#   make, make all   the same as make win32
# BUILD=DIR puts every build folder under DIR (default build), JOBS=N runs N jobs (all cores),
# WINE_JOBS=N runs N of the Win32 build's tests at once (all cores, at least 8).
# WINDOWS=NAME runs the Win32 build's tests (make test, test-slow, test-loaded) as that Windows
# version: win2k, winxp, win7, win81 or win10 (default: Wine's own, Windows 7 SP1).

BUILD   ?= build
JOBS    ?= $(shell nproc 2>/dev/null || echo 2)
# The Wine tests mostly wait for real minutes to turn (the longest, e2e_missed, about 6 minutes),
# so on a machine of few cores more of them than its cores run at once.
WINE_JOBS ?= $(shell n=$(JOBS); [ "$$n" -ge 8 ] 2>/dev/null || n=8; echo $$n)

# Ninja where it is installed: cmake reads the generator from the environment, here and in the
# scripts these targets start.
ifneq ($(shell command -v ninja 2>/dev/null),)
export CMAKE_GENERATOR ?= Ninja
endif

NATIVE  := $(BUILD)/native
ASAN    := $(BUILD)/asan
WIN32   := $(BUILD)/win32
FUZZ    := $(BUILD)/fuzz
DIST    := $(BUILD)/dist

SIGNATURES_OUT := $(or $(SIGNATURES),$(BUILD)/signatures)

# A value as one word of the shell, whatever it holds (spaces, quotes, Chinese characters).
q = '$(subst ','\'',$(1))'
# The same, made absolute from where make runs.
abs = "$$(realpath -m -- $(call q,$(1)))"
setup = @scripts/setup.sh $(1)

# The suites' Wine prefixes run as that Windows version (scripts/wine-env.sh, wine_windows); a name
# Wine's table lacks stops here rather than in every suite.
ifneq ($(WINDOWS),)
windows_unknown := $(shell bash -c 'source scripts/wine-env.sh && wine_windows_known "$$1"' - $(call q,$(WINDOWS)) 2>&1)
$(if $(windows_unknown),$(error $(windows_unknown)))
export VELDRANE_WINDOWS := $(WINDOWS)
endif

# Paths as given from where make runs, for package.sh, which runs in the build folder.
signing_env = SIGN_PKCS12=$(if $(SIGN_PKCS12),$(call abs,$(SIGN_PKCS12))) \
              SIGN_PASSWORD_FILE=$(if $(SIGN_PASSWORD_FILE),$(call abs,$(SIGN_PASSWORD_FILE))) \
              SIGN_TIMESTAMP_URL=$(call q,$(SIGN_TIMESTAMP_URL)) \
              SIGNATURES=$(if $(SIGNATURES),$(call abs,$(SIGNATURES)))
signing_asked = $(SIGN_PKCS12)$(SIGN_PASSWORD_FILE)$(SIGN_TIMESTAMP_URL)$(SIGNATURES)

.PHONY: all help run test unit fuzz bench package signatures pictures win32 clean setup-native setup-full \
        test-slow test-loaded

all: win32

help:
	@sed -n '1,/^$$/s/^# \{0,1\}//p' Makefile

setup-native:
	$(call setup,native)

setup-full:
	$(call setup,full)

unit:
	$(call setup,native)
	cmake -S . -B $(call q,$(NATIVE)) -DCMAKE_BUILD_TYPE=Debug
	cmake --build $(call q,$(NATIVE)) -j $(JOBS)
	ctest --test-dir $(call q,$(NATIVE)) --output-on-failure -j $(JOBS)

# The toolchain file is read only when the folder is first configured; later runs would warn.
configure_win32 = cmake -S . -B $(call q,$(WIN32)) --no-warn-unused-cli -DCMAKE_BUILD_TYPE=MinSizeRel \
                  -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake -DVELDRANE_DIST_DIR=$(call abs,$(DIST))

win32:
	$(call setup,program package checks)
	$(configure_win32)
	cmake --build $(call q,$(WIN32)) -j $(JOBS)

# The program alone: no tests, no package.
run:
	$(call setup,program wine)
	$(configure_win32)
	cmake --build $(call q,$(WIN32)) -j $(JOBS) --target VeldraneBackup
	scripts/run.sh $(call q,$(WIN32))

test:
	$(call setup,native program wine package signing checks)
	cmake -S . -B $(call q,$(ASAN)) -DCMAKE_BUILD_TYPE=Debug -DVELDRANE_SANITIZE=ON
	cmake --build $(call q,$(ASAN)) -j $(JOBS)
	ctest --test-dir $(call q,$(ASAN)) --output-on-failure -j $(JOBS)
	@grep -ah '^simulated year:' $(call q,$(ASAN))/Testing/Temporary/LastTest.log || true
	$(MAKE) --no-print-directory win32
	@# Side by side, so a failing test's output comes whole at its end, then every test's output
	@# one after another (every check of the real program, with the figures of the floods and
	@# faults), then the summary again.
	@status=0; ctest --test-dir $(call q,$(WIN32)) --output-on-failure -j $(WINE_JOBS) \
	   --output-log $(call q,$(WIN32)/Testing/console.log) || status=$$?; \
	 echo "Every test's output, test by test ($(WIN32)/Testing/Temporary/LastTest.log):"; \
	 cat $(call q,$(WIN32)/Testing/Temporary/LastTest.log); \
	 sed -n '/tests passed/,$$p' $(call q,$(WIN32)/Testing/console.log); \
	 exit $$status

fuzz:
	$(call setup,native)
	CC=clang CXX=clang++ cmake -S . -B $(call q,$(FUZZ)) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELDRANE_FUZZ=ON
	cmake --build $(call q,$(FUZZ)) -j $(JOBS)
	scripts/fuzz.sh $(call q,$(FUZZ))

# bench.sh builds the floor and its driver in the same folder.
bench:
	$(call setup,native program wine checks)
	$(configure_win32)
	cmake --build $(call q,$(WIN32)) -j $(JOBS) --target VeldraneBackup
	scripts/bench.sh $(call q,$(BUILD))

# Only what ships: the program and its packages, not the tests.
package:
	$(call setup,program package $(if $(signing_asked),signing))
	$(configure_win32)
	$(if $(signing_asked),$(signing_env)) cmake --build $(call q,$(WIN32)) -j $(JOBS) --target dist

signatures:
	$(call setup,signing)
	bash package/package.sh signatures $(call q,$(DIST)) $(call q,$(SIGNATURES_OUT))

pictures:
	$(call setup,program wine)
	$(configure_win32)
	cmake --build $(call q,$(WIN32)) -j $(JOBS) --target VeldraneBackup e2e_driver
	scripts/pictures.sh $(call q,$(WIN32))

test-slow: win32
	scripts/slow-test.sh quota $(call q,$(WIN32)) -j $(WINE_JOBS) $(if $(TESTS),-R $(call q,$(TESTS))) --output-on-failure

test-loaded: win32
	$(call setup,load)
	scripts/slow-test.sh hog $(call q,$(WIN32)) -j $(WINE_JOBS) $(if $(TESTS),-R $(call q,$(TESTS))) --output-on-failure

clean:
	rm -rf -- $(call q,$(BUILD))
