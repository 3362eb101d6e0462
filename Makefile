# Sorvane: `make run` builds both halves and starts the strip; `make test`
# builds everything and runs every test (host, client and browser).
BUILD    := build
HOST_OUT := $(BUILD)/host
JOBS     ?= $(shell nproc)

.PHONY: run test bench clean bootstrap web host test-host test-web test-e2e lint format

run: bootstrap web host
	GDK_BACKEND=x11 ./$(HOST_OUT)/sorvane

test: bootstrap web host test-host test-web test-e2e

bootstrap:
	@scripts/bootstrap

web:
	cd web && npm run --silent build

$(HOST_OUT)/build.ninja: host/CMakeLists.txt
	cmake -S host -B $(HOST_OUT) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DSORVANE_WEB_DIST=$(CURDIR)/web/dist

host: $(HOST_OUT)/build.ninja
	ninja -C $(HOST_OUT) -j $(JOBS)

test-host:
	ctest --test-dir $(HOST_OUT) --output-on-failure -j $(JOBS)

test-web: lint
	cd web && npx vitest run

# Type checks, ESLint with the layer boundaries, the Prettier check and knip.
lint:
	cd web && npx tsc -p tsconfig.json && npx tsc -p tsconfig.node.json && npx tsc -p tsconfig.game.json
	cd web && npx eslint --max-warnings 0 .
	cd web && npx prettier --check .
	cd web && npx knip

format:
	cd web && npx prettier --write .
	cd web && npx eslint --fix .

# Browser and host tests under a private X server; `make test-e2e XVFB=` uses
# the caller's display instead (in CI, a missing one fails the run).
XVFB ?= xvfb-run -a -s "-screen 0 1920x1080x24"
test-e2e:
	cd web && NO_AT_BRIDGE=1 $(XVFB) npx vitest run -c vitest.e2e.config.ts

bench: bootstrap web host
	bench/run

clean:
	rm -rf $(BUILD) web/dist
