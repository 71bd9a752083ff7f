# The two commands a newcomer runs: `make run` and `make test`. Both install what they need first.
.PHONY: deps configure-release build run test test-tsan bench format clean

ARGS ?=

deps:
	@./scripts/install-deps

build: deps
	@cmake --preset release >/dev/null
	@cmake --build --preset release

run: build
	./build/release/runway $(ARGS)

test: deps
	@cmake --preset debug >/dev/null
	@cmake --build --preset debug
	@ctest --preset debug
	@$(MAKE) --no-print-directory test-tsan

# The parts that run work on other threads, again under ThreadSanitizer.
TSAN_FILTER ?= ThreadPool*:Content*
test-tsan: deps
	@cmake --preset tsan >/dev/null
	@cmake --build --preset tsan --target runway_engine_tests
	@TSAN_OPTIONS=halt_on_error=1 ./build/tsan/runway_engine_tests --gtest_filter='$(TSAN_FILTER)' --gtest_brief=1

bench: build
	./build/release/runway_bench $(ARGS)

format:
	@find src tests bench tools -name '*.cpp' -o -name '*.h' | xargs clang-format -i

clean:
	rm -rf build
