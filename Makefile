# make run   - installs what is missing, builds, runs the host (starts a virtual display if needed)
# make test  - installs what is missing, builds, runs every test
BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo

.PHONY: all deps office-setting bench-deps configure build run test unit asan clean format test-windows \
        package test-package

all: build

deps:
	@scripts/deps.sh
	@$(MAKE) --no-print-directory office-setting

# The LibreOffice setting that makes every office accept slidelink's connection (root only;
# anyone else is told and nothing changes).
office-setting:
	@slidelink/office-setting/install.sh

# What the benchmarks compare against (nginx), beyond what building and testing need.
bench-deps: deps
	@scripts/deps.sh deps/bench

$(BUILD)/build.ninja:
	cmake -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS)

configure: deps $(BUILD)/build.ninja

build: configure
	cmake --build $(BUILD) -j $(JOBS)

run: build
	scripts/run-host.sh $(BUILD)/bin $(ARGS)

test: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS) --timeout 600

unit: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS) -L unit

# The Debian package: $(BUILD)/quivan-host_<version>_amd64.deb.
package: build
	cmake --build $(BUILD) -j $(JOBS) --target quivan_package_files
	cd $(BUILD) && cpack -G DEB

# Builds the package, checks it, installs it into this machine, drives the installed host and
# removes the package again: CI only (CI=true), or when asked with QUIVAN_TEST_PACKAGE=1.
test-package:
	BUILD=$(BUILD) JOBS=$(JOBS) scripts/test-package.sh

# The Windows build (mingw-w64, x86_64 and i686) and its tests under Wine; installs its own
# packages (deps/windows), so plain `make test` does not need them.
test-windows:
	BUILD=$(BUILD) JOBS=$(JOBS) scripts/test-windows.sh

# Sanitizer build with clang; also builds the fuzz targets.
asan: deps
	cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_COMPILER=clang \
	    -DCMAKE_CXX_COMPILER=clang++ -DQUIVAN_SANITIZE=ON -DQUIVAN_FUZZ=ON -DQUIVAN_BENCH=OFF
	cmake --build build-asan -j $(JOBS)
	ctest --test-dir build-asan --output-on-failure -j $(JOBS) -L unit

format:
	git ls-files '*.cpp' '*.h' | xargs clang-format -i

clean:
	rm -rf build build-asan
