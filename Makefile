# The two commands a newcomer runs: `make run` and `make test`. Both install what they need first.
.PHONY: deps configure-release build run test test-tsan bench fuzz format clean

ARGS ?=

deps:
	@./scripts/install-deps

build: deps
	@cmake --preset release >/dev/null
	@cmake --build --preset release

run: build
	./build/release/runway $(ARGS)

test: deps
	@./scripts/check-layers
	@cmake --preset debug >/dev/null
	@cmake --build --preset debug
	@ctest --preset debug
	@LIBGL_ALWAYS_SOFTWARE=1 xvfb-run -a -s "-screen 0 1280x1024x24" ./build/debug/runway_sdl_tests --gtest_brief=1
	@$(MAKE) --no-print-directory test-tsan

# The parts that run work on other threads, again under ThreadSanitizer.
TSAN_ENGINE ?= ThreadPool*:Content*:RuntimeContent*:Prefs*Thread*:SoundClips.MadeInTheBackground*
TSAN_SERVICES ?= Dispatcher*:Gate*:ServiceFixture.Instance*
test-tsan: deps
	@cmake --preset tsan >/dev/null
	@cmake --build --preset tsan --target runway_engine_tests runway_platform_tests runway_services_tests
	@TSAN_OPTIONS=halt_on_error=1 ./build/tsan/runway_engine_tests --gtest_filter='$(TSAN_ENGINE)' --gtest_brief=1
	@TSAN_OPTIONS=halt_on_error=1 ./build/tsan/runway_platform_tests --gtest_brief=1
	@TSAN_OPTIONS=halt_on_error=1 ./build/tsan/runway_services_tests --gtest_filter='$(TSAN_SERVICES)' --gtest_brief=1

bench: build
	./build/release/runway_bench $(ARGS)

# The libFuzzer targets of fuzz/ (clang-16, ASan + UBSan), each run for FUZZ_SECONDS (or FUZZ_RUNS
# executions, when set, whichever comes first), FUZZ_JOBS at once.
FUZZ_SECONDS ?= 60
FUZZ_RUNS ?= -1
FUZZ_JOBS ?= 4
FUZZ_TARGETS ?=
fuzz:
	@./scripts/install-deps fuzz
	@cmake --preset fuzz >/dev/null
	@cmake --build --preset fuzz
	@./scripts/fuzz --seconds $(FUZZ_SECONDS) --runs $(FUZZ_RUNS) --jobs $(FUZZ_JOBS) $(FUZZ_TARGETS)

format:
	@find src tests bench tools -name '*.cpp' -o -name '*.h' | xargs clang-format -i

clean:
	rm -rf build
