# Thin front door over CMake. `make run` and `make test` are the two documented commands;
# each first installs what is missing (scripts/setup.sh).
BUILD ?= build
SANITIZE ?=
JOBS ?= $(shell nproc)
ARGS ?=
# INCLUDES=report lists the includes that reach a room above or beside their own and lets
# `make test` pass on them (scripts/check-includes.py).
INCLUDES ?= enforce
FUZZ_SECONDS ?= 60
FUZZ_BUILD := build-fuzz

ifeq ($(SANITIZE),1)
BUILD := build-sanitize
CMAKE_FLAGS += -DTARVELIN_SANITIZE=ON
endif

# Where `make install` puts the program; DESTDIR, when given, goes in front of it.
PREFIX ?= /usr/local

.PHONY: setup configure build run test test-sanitize includes fuzz clean install uninstall package lint-package

setup:
	@bash scripts/setup.sh

configure: setup
	@cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTARVELIN_WERROR=ON \
	  $(CMAKE_FLAGS) >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS) -- $(NINJA_FLAGS)

run: configure
	@cmake --build $(BUILD) -j $(JOBS) --target tarvelin
	@./$(BUILD)/tarvelin $(ARGS)

# The program, its man page, the README and the bash completion under PREFIX (and DESTDIR).
install: configure
	@cmake --build $(BUILD) -j $(JOBS) --target tarvelin compressed_docs
	@DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix $(PREFIX)

# Removes what the last `make install` put in place ($(BUILD)/install_manifest.txt), under
# the same DESTDIR, and the directories it made that are left empty.
uninstall:
	@DESTDIR="$(DESTDIR)" cmake --build $(BUILD) --target uninstall

# A Debian package of the same, in $(BUILD)/: stripped, its man page and changelog
# compressed; TARVELIN_MAINTAINER (a CMake cache variable) names its maintainer.
package: configure
	@cmake --build $(BUILD) -j $(JOBS) --target tarvelin compressed_docs
	@cd $(BUILD) && cpack -G DEB -D CPACK_PACKAGING_INSTALL_PREFIX=/usr

# The package checked by lintian; fails on any error or warning.
lint-package: package
	@bash scripts/lint-package.sh $(BUILD)

# A passing run prints only the summary: the build shows only what the compiler says, and
# only the tests that did not pass are shown, each with its output.
test: NINJA_FLAGS = --quiet
test: build
	@bash scripts/run-tests.sh $(BUILD) -j $(JOBS) $(if $(filter report,$(INCLUDES)),-E '^include_rooms$$')
ifeq ($(INCLUDES),report)
	@python3 scripts/check-includes.py --report
endif

# The includes that reach a room above or beside their own, without failing on them.
includes:
	@python3 scripts/check-includes.py --report

# The same suite built with AddressSanitizer and UndefinedBehaviorSanitizer.
test-sanitize:
	@$(MAKE) --no-print-directory test SANITIZE=1

# The README's pictures (docs/images), made from real runs of the program.
.PHONY: pictures
pictures: build
	@bash scripts/pictures.sh $(BUILD)

# Every fuzz target for FUZZ_SECONDS each, built with clang, libFuzzer and the sanitizers;
# fails on any finding (scripts/fuzz.sh).
fuzz: setup
	@cmake -S . -B $(FUZZ_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DCMAKE_CXX_COMPILER=clang++ -DTARVELIN_FUZZ=ON >/dev/null
	@cmake --build $(FUZZ_BUILD) -j $(JOBS) --target fuzz_targets
	@bash scripts/fuzz.sh $(FUZZ_BUILD) $(FUZZ_SECONDS)

clean:
	rm -rf build build-sanitize $(FUZZ_BUILD) build-bench

# The whole-program benchmark (bench/): writes a 100 MB listing corpus into build-bench/ and
# prints the listing's speed next to a plain copy. `make bench RUNS=9` takes more runs.
RUNS ?= 5
.PHONY: bench
bench: setup
	@cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTARVELIN_BENCH=ON >/dev/null
	@cmake --build build-bench -j $(JOBS) --target tarvelin_bench
	@./build-bench/tarvelin_bench --dir build-bench/bench-data --runs $(RUNS)
