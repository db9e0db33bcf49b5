# make           builds everything; the boot disk's files land in build/dos/
# make run       runs every program on its healthy board; P=name ARGS='/tests 3' runs one and shows its output
# make test      checks the formatting and runs all tests
# make real-dos  runs the programs and the power cuts on the DOS boot floppy that DOS_IMAGE names, if any
# make bench     counts the instructions that memcheck's kernels need for each memory access
# make format    formats the sources

SOURCES = $(shell find runtime common modules utilities platform sim tests -name '*.cpp' -o -name '*.h')

.PHONY: all packages run test real-dos bench format clean

# The packages must be there before the build begins. Ninja still builds in parallel.
.NOTPARALLEL:

all: build/build.ninja
	@ninja -C build

build/build.ninja:
	@cmake -S . -B build -G Ninja

packages:
	@scripts/install-packages

run: packages all
	@scripts/run-programs $(P) $(ARGS)

test: packages all
	@clang-format --dry-run --Werror $(SOURCES)
	@ctest --test-dir build -j $$(nproc) --output-on-failure --no-tests=error --timeout 600

# Without a boot floppy nothing is installed or run, so a fresh machine needs neither QEMU nor Python.
real-dos: packages all
	@if [ -z "$$DOS_IMAGE" ]; then echo 'skipped: no DOS_IMAGE'; \
	else scripts/install-packages --real-dos && scripts/real-dos-sweeps; fi

bench: packages build/build.ninja
	@ninja -C build memcheck_bench
	@build/tests/memcheck_bench

format:
	@clang-format -i $(SOURCES)

clean:
	rm -rf build
