# The commands a user needs. Each installs what is missing first (scripts/setup.sh).
#   make run     build the program and start it under Wine
#   make test    build and run every test: unit tests (native, with ASan and UBSan) and the
#                end-to-end tests of the real program under Wine
#   make unit    only the native unit tests, quickly
#   make fuzz    run each fuzz target for a bounded time, growing its corpus
#   make bench   benchmarks against a bare Win32 program
#   make package  the installer package (MSI), the zip and their SHA-256 sums in build/dist/;
#                 signed with SIGN_PKCS12=site.p12 SIGN_PASSWORD_FILE=pass.txt [SIGN_TIMESTAMP_URL=url],
#                 or with the signatures in SIGNATURES=dir
#   make signatures  the signatures of a signed build/dist/, into SIGNATURES (build/signatures)
#   make pictures the README's pictures of the window and the tray menu (docs/), at 100 % and 150 %
#   make test-slow / test-loaded  the Win32 build's tests (TESTS=regex, default all) under a CPU
#                quota of 40 % of one core / beside a CPU hog on every core (scripts/slow-test.sh)

BUILD   ?= build
JOBS    ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_G := $(shell command -v ninja >/dev/null 2>&1 && echo "-G Ninja")

NATIVE  := $(BUILD)/native
ASAN    := $(BUILD)/asan
WIN32   := $(BUILD)/win32
FUZZ    := $(BUILD)/fuzz
DIST    := $(BUILD)/dist

SIGNATURES_OUT := $(or $(SIGNATURES),$(BUILD)/signatures)

# Paths as given from where make runs, for package.sh, which runs in the build folder.
signing_env = SIGN_PKCS12="$(if $(SIGN_PKCS12),$$(realpath -m -- "$(SIGN_PKCS12)"))" \
              SIGN_PASSWORD_FILE="$(if $(SIGN_PASSWORD_FILE),$$(realpath -m -- "$(SIGN_PASSWORD_FILE)"))" \
              SIGN_TIMESTAMP_URL="$(SIGN_TIMESTAMP_URL)" \
              SIGNATURES="$(if $(SIGNATURES),$$(realpath -m -- "$(SIGNATURES)"))"

.PHONY: all run test unit fuzz bench package signatures pictures win32 clean setup-native setup-full \
        test-slow test-loaded

all: win32

setup-native:
	@scripts/setup.sh native

setup-full:
	@scripts/setup.sh full

unit: setup-native
	cmake -S . -B $(NATIVE) $(CMAKE_G) -DCMAKE_BUILD_TYPE=Debug
	cmake --build $(NATIVE) -j $(JOBS)
	ctest --test-dir $(NATIVE) --output-on-failure -j $(JOBS)

# The toolchain file is read only when the folder is first configured; later runs would warn.
configure_win32 = cmake -S . -B $(WIN32) $(CMAKE_G) --no-warn-unused-cli -DCMAKE_BUILD_TYPE=MinSizeRel \
                  -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake -DVELDRANE_DIST_DIR=$(abspath $(DIST))

win32: setup-full
	$(configure_win32)
	cmake --build $(WIN32) -j $(JOBS)

run: win32
	scripts/run.sh $(WIN32)

test: setup-full
	cmake -S . -B $(ASAN) $(CMAKE_G) -DCMAKE_BUILD_TYPE=Debug -DVELDRANE_SANITIZE=ON
	cmake --build $(ASAN) -j $(JOBS)
	ctest --test-dir $(ASAN) --output-on-failure -j $(JOBS)
	@grep -ah '^simulated year:' $(ASAN)/Testing/Temporary/LastTest.log || true
	$(MAKE) --no-print-directory win32
	@# Verbose: every check of the real program, with the figures of the floods and faults.
	ctest --test-dir $(WIN32) --output-on-failure --verbose

fuzz: setup-full
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ) $(CMAKE_G) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELDRANE_FUZZ=ON
	cmake --build $(FUZZ) -j $(JOBS)
	scripts/fuzz.sh $(FUZZ)

bench: win32
	scripts/bench.sh $(BUILD)

# Only what ships: the program and its packages, not the tests.
package: setup-full
	$(configure_win32)
	$(if $(SIGN_PKCS12)$(SIGN_PASSWORD_FILE)$(SIGN_TIMESTAMP_URL)$(SIGNATURES),$(signing_env)) cmake --build $(WIN32) -j $(JOBS) --target dist

signatures: setup-full
	bash package/package.sh signatures $(DIST) $(SIGNATURES_OUT)

pictures: win32
	scripts/pictures.sh $(WIN32)

test-slow: win32
	scripts/slow-test.sh quota $(WIN32) $(if $(TESTS),-R '$(TESTS)') --output-on-failure

test-loaded: win32
	scripts/slow-test.sh hog $(WIN32) $(if $(TESTS),-R '$(TESTS)') --output-on-failure

clean:
	rm -rf $(BUILD)
