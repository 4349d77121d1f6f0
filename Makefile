# make run         set up, build and start the app
# make test        set up, build, and run every test
# make build       set up and build the release build into build/
# make build-test  set up and build the test build into build-test/
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=

.PHONY: run test build build-test setup web clean

setup:
	@bash scripts/setup.sh

web: setup
	cd web && npm run build --silent

build: web
	cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZSW_TEST_BUILD=OFF $(CMAKE_FLAGS) >/dev/null
	cmake --build build -j $(JOBS)

build-test: web
	cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZSW_TEST_BUILD=ON $(CMAKE_FLAGS) >/dev/null
	cmake --build build-test -j $(JOBS)

run: build
	./build/zumi-switchyard

test: build build-test
	bash scripts/run-tests.sh

clean:
	rm -rf build build-test web/dist
