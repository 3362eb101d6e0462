# Sorvane: `make run` builds both halves and starts the strip; `make test`
# builds everything and runs every test (host, client and browser).
BUILD    := build
HOST_OUT := $(BUILD)/host
ASAN_OUT := $(BUILD)/host-asan
JOBS     ?= $(shell nproc)
# Seconds each fuzzer runs: `make fuzz FUZZ_SECONDS=600`; `make test` runs 15.
FUZZ_SECONDS ?= 60
# Where scripts/bootstrap puts Node.js when the machine's is too old.
export PATH := $(CURDIR)/$(BUILD)/node/bin:$(PATH)
# npm keeps no log files and looks for no update of itself in the user's home.
export npm_config_logs_max := 0
export npm_config_update_notifier := false
# Node keeps the compile cache of vite and tsc here, not in the temporary folder.
export NODE_COMPILE_CACHE := $(CURDIR)/$(BUILD)/cache/node-compile
FUZZERS  := window_layout_fuzzer save_load_fuzzer command_args_fuzzer external_link_fuzzer asset_serving_fuzzer

.PHONY: run test bench clean bootstrap bootstrap-run web web-site host host-app host-asan test-host test-asan test-fuzz fuzz \
  test-web test-e2e lint tidy format check-tools run-fuzzers run-e2e run-tidy

# Only what building and running the café needs: no test tools, no tests built.
run: bootstrap-run web host-app
	GDK_BACKEND=x11 ./$(HOST_OUT)/sorvane

# clang-tidy (see `tidy`, at the lowest priority) runs beside the host and
# client tests, whose type checks and lint leave most cores idle, and the
# fuzzers' 15 s beside the client's. The browser stage starts once all of
# them have passed, with the machine to itself: clang-tidy beside it slowed
# its pages by a tenth. Each reports; any failing fails the run.
test: bootstrap web host host-asan
	@mkdir -p $(ASAN_OUT)/fuzz
	@nice -n 19 $(MAKE) --no-print-directory run-tidy > $(HOST_OUT)/tidy-run.log 2>&1 & tidy=$$!; \
	$(MAKE) --no-print-directory test-host test-asan; tested=$$?; \
	$(MAKE) --no-print-directory run-fuzzers FUZZ_SECONDS=15 > $(ASAN_OUT)/fuzz/test-run.log 2>&1 & fuzz=$$!; \
	[ $$tested = 0 ] && $(MAKE) --no-print-directory test-web; tested=$$?; \
	wait $$fuzz; fuzzed=$$?; cat $(ASAN_OUT)/fuzz/test-run.log; \
	wait $$tidy; tidied=$$?; cat $(HOST_OUT)/tidy-run.log; \
	[ $$tested = 0 ] && [ $$fuzzed = 0 ] && [ $$tidied = 0 ] && $(MAKE) --no-print-directory run-e2e

# What each test stage needs built first, so `make -j test` cannot start one early.
test-host: host
test-e2e: web host

bootstrap:
	@scripts/bootstrap test

bootstrap-run:
	@scripts/bootstrap run

web:
	cd web && npm run --silent build

# The plain web build for any browser, in web/dist-web: the same pages with the
# service worker that keeps them for offline starts and brings the update bar.
web-site:
	cd web && npm run --silent build:web

HOST_CONFIGURE = cmake -S host -B $(HOST_OUT) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DSORVANE_WEB_DIST=$(CURDIR)/web/dist

# The host embeds web/dist: it is built only after a finished web build.
# Everything, the tests included (a tree `make run` made without them is
# configured again with them).
host: web
	@grep -qx 'SORVANE_TESTS:BOOL=ON' $(HOST_OUT)/CMakeCache.txt 2>/dev/null && [ -f $(HOST_OUT)/build.ninja ] \
	  || $(HOST_CONFIGURE) -DSORVANE_TESTS=ON
	ninja -C $(HOST_OUT) -j $(JOBS)

# The executable alone; a new tree leaves the tests out, as GoogleTest may be absent.
host-app: web
	@[ -f $(HOST_OUT)/build.ninja ] || $(HOST_CONFIGURE) -DSORVANE_TESTS=OFF
	ninja -C $(HOST_OUT) -j $(JOBS) sorvane

# A second tree with AddressSanitizer, UndefinedBehaviorSanitizer and the
# libFuzzer targets; the Linux shell's own tests stay in the plain tree
# (GTK and WebKit keep memory for the life of the process by design).
$(ASAN_OUT)/build.ninja: host/CMakeLists.txt
	cmake -S host -B $(ASAN_OUT) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS=-O1 \
	  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DSORVANE_WEB_DIST=$(CURDIR)/web/dist \
	  -DSORVANE_SANITIZE=ON -DSORVANE_FUZZ=ON

host-asan: web $(ASAN_OUT)/build.ninja
	ninja -C $(ASAN_OUT) -j $(JOBS) host_tests $(FUZZERS)

# The host's tests run in a home and temporary folder of their own (scripts/in-scratch).
test-host:
	scripts/in-scratch ctest --test-dir $(HOST_OUT) --output-on-failure --no-tests=error -j $(JOBS)

test-asan: host-asan
	ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  scripts/in-scratch ctest --test-dir $(ASAN_OUT) --output-on-failure --no-tests=error -j $(JOBS)

# Each fuzzer from its seed corpus for FUZZ_SECONDS, all at once; new inputs
# go to the build tree, a crash fails the run and leaves its input there.
test-fuzz fuzz: host-asan
	@$(MAKE) --no-print-directory run-fuzzers

# The fuzz run itself, over an existing sanitizer tree.
run-fuzzers:
	@mkdir -p $(ASAN_OUT)/fuzz/found
	@pids=""; for f in $(FUZZERS); do \
	  mkdir -p $(ASAN_OUT)/fuzz/found/$$f; \
	  $(ASAN_OUT)/fuzz/$$f -max_total_time=$(FUZZ_SECONDS) -timeout=10 -rss_limit_mb=2048 \
	    -artifact_prefix=$(ASAN_OUT)/fuzz/found/$$f- $(ASAN_OUT)/fuzz/found/$$f host/fuzz/corpus/$$f \
	    > $(ASAN_OUT)/fuzz/$$f.log 2>&1 & pids="$$pids $$!"; \
	done; status=0; for p in $$pids; do wait $$p || status=1; done; \
	for f in $(FUZZERS); do tail -n 1 $(ASAN_OUT)/fuzz/$$f.log | sed "s|^|$$f: |"; done; \
	if [ $$status != 0 ]; then grep -l -E 'ERROR|SUMMARY' $(ASAN_OUT)/fuzz/*.log | xargs -r tail -n 40; fi; \
	exit $$status

# FILES narrows a client or browser run to some test files or folders
# (paths under web/): `make test-e2e FILES=e2e/ui`.
FILES ?=

test-web: lint
	cd web && npx vitest run $(FILES)

# Type checks, ESLint with the layer boundaries, the Prettier check and knip;
# the art tools and the benchmarks under the client's ESLint and Prettier
# settings; the host's clang-format check and its include check (no ".."
# includes around the library layers); shellcheck and pyflakes3 over the
# shell and Python scripts.
WEB_BIN      := web/node_modules/.bin
SCRIPT_DIRS  := tools bench/web
HOST_SOURCES  = $(shell find host bench/host -name '*.cc' -o -name '*.h')

# The checkers only `scripts/bootstrap test` installs (`bootstrap run` leaves
# them out): lint, tidy and format look for them before their long runs.
CHECK_TOOLS := clang-format clang-tidy shellcheck pyflakes3

check-tools:
	@missing=""; for t in $(CHECK_TOOLS); do command -v $$t >/dev/null || missing="$$missing $$t"; done; \
	if [ -n "$$missing" ]; then \
	  echo "make $(or $(MAKECMDGOALS),check-tools): missing$$missing; run scripts/bootstrap test (it installs the test tools), then run it again." >&2; \
	  exit 1; \
	fi

lint: check-tools
	cd web && npx tsc -p tsconfig.json && npx tsc -p tsconfig.node.json && npx tsc -p tsconfig.game.json
	cd web && npx eslint --max-warnings 0 .
	$(WEB_BIN)/eslint --config web/eslint.config.js --max-warnings 0 $(SCRIPT_DIRS)
	cd web && npx prettier --check .
	$(WEB_BIN)/prettier --config web/.prettierrc.json --check $(SCRIPT_DIRS)
	cd web && npx knip
	@echo "clang-format --dry-run --Werror (host/, bench/host/)"
	@clang-format --dry-run --Werror $(HOST_SOURCES)
	@scripts/check-host-includes
	@scripts/lint-scripts

# clang-tidy (its checks in .clang-tidy) over the host, its tests, benchmarks
# and fuzzers, from both trees' compile databases; any finding fails, printed.
# A full run costs some 20 CPU-minutes (over ten minutes on two cores), so
# scripts/tidy remembers each file that came out clean against everything its
# translation unit read, and a run after an edit checks only the files the
# edit reaches. A fresh clone (CI's) has nothing remembered: `make test` runs
# it beside the host and client tests, at the lowest priority so they keep
# their time, rather than adding it to the run.
tidy: check-tools host $(ASAN_OUT)/build.ninja
	@$(MAKE) --no-print-directory run-tidy

# The clang-tidy run itself, over configured trees.
run-tidy:
	@scripts/tidy -j $(JOBS) $(HOST_OUT) $(ASAN_OUT)

format: check-tools
	cd web && npx prettier --write .
	cd web && npx eslint --fix .
	$(WEB_BIN)/prettier --config web/.prettierrc.json --write $(SCRIPT_DIRS)
	$(WEB_BIN)/eslint --config web/eslint.config.js --fix $(SCRIPT_DIRS)
	clang-format -i $(HOST_SOURCES)

# Browser and host tests; each test file starts an X server of its own. A
# missing X server, browser, WebDriver or host fails the run, never skips.
# `make test-e2e E2E_WORKERS=1` runs one file at a time.
test-e2e:
	@$(MAKE) --no-print-directory run-e2e

run-e2e:
	cd web && NO_AT_BRIDGE=1 npx vitest run -c vitest.e2e.config.ts $(FILES)

bench: bootstrap web host
	bench/run

clean:
	rm -rf $(BUILD) web/dist
