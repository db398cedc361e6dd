#!/usr/bin/env python3
"""Writes cmake/start-order.txt: the program's functions that a start runs, in the order in which
they first run, one symbol a line, for the linker to lay out first (src/CMakeLists.txt).

    scripts/start-order.py [PROGRAM]      (build/tova unless given)

A start calls a few hundred functions out of thousands. Laid out where the compiler and the
archives happen to put them, nearly each is a page fault of its own; laid out together, the kernel
maps them with the few pages around the first. The program is run under valgrind's lackey, which
names the address of every block of code as it first runs, on a game whose script ends at once,
headless, to its first frame; and then on the sample game, when it has been built, for a few
frames, so that what a real game's start adds comes next. Run it again when the start has changed
much: a name that is no longer in the program costs nothing but its line, and a function not named
is laid out after those that are, as before."""

import bisect
import pathlib
import shutil
import subprocess
import sys
import tempfile

ROOT = pathlib.Path(__file__).resolve().parent.parent
ORDER = ROOT / "cmake" / "start-order.txt"
HEADER = """\
# The program's functions that a start runs, in the order in which they first run: the linker lays
# them out first, so that a start faults a few pages of code and not one for each function. Made by
# scripts/start-order.py from a run of the program; a name that the program no longer has is passed
# over.
"""


def symbols(program):
    """The program's functions as sorted (start, end, name) triples, by their mangled names."""
    listing = subprocess.run(["nm", "--defined-only", "--print-size", program],
                             capture_output=True, text=True, check=True).stdout
    found = []
    for line in listing.splitlines():
        fields = line.split()
        if len(fields) == 4 and fields[2] in "tTwWi":
            start = int(fields[0], 16)
            found.append((start, start + int(fields[1], 16), fields[3]))
        elif len(fields) == 3 and fields[1] in "tT":
            # The C runtime's own code, written without sizes: it runs to the next symbol.
            found.append((int(fields[0], 16), None, fields[2]))
    found.sort(key=lambda function: function[0])
    return [(start, end if end is not None else
             (found[i + 1][0] if i + 1 < len(found) else start + 1), name)
            for i, (start, end, name) in enumerate(found)]


def entry_point(program):
    header = subprocess.run(["readelf", "--file-header", program], capture_output=True, text=True,
                            check=True).stdout
    return next(int(line.split()[-1], 16) for line in header.splitlines() if "Entry point" in line)


def blocks_run(program, argv):
    """The addresses of the blocks of code that a run executes, in the order in which they first
    ran, the program's own and its libraries' alike."""
    with tempfile.TemporaryDirectory() as folder:
        log = pathlib.Path(folder) / "blocks"
        subprocess.run(["valgrind", "--tool=lackey", "--trace-superblocks=yes", "--vex-guest-chase=no",
                        f"--log-file={log}", program, *argv],
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
        seen, order = set(), []
        with open(log) as lines:
            for line in lines:
                if line.startswith("SB "):
                    address = int(line[3:], 16)
                    if address not in seen:
                        seen.add(address)
                        order.append(address)
        return order


def load_address(blocks, entry, functions):
    """Where valgrind put the program, position-independent as it is: of the places at which its
    entry point ran, the one at which the most of its functions began a block."""
    run = set(blocks)
    starts = [start for start, _, _ in functions]
    offsets = {address - entry for address in run if (address - entry) % 4096 == 0}
    scores = sorted((sum(offset + start in run for start in starts), offset) for offset in offsets)
    if not scores or scores[-1][0] < 10 or (len(scores) > 1 and scores[-2][0] * 2 > scores[-1][0]):
        sys.exit(f"Cannot tell where the program was loaded: {scores[-2:]} functions began a block")
    return scores[-1][1]


def functions_run(program, argv, functions, entry):
    blocks = blocks_run(program, argv)
    base = load_address(blocks, entry, functions)
    starts = [start for start, _, _ in functions]
    order = []
    for address in blocks:
        i = bisect.bisect_right(starts, address - base) - 1
        if i >= 0 and address - base < functions[i][1]:
            order.append(functions[i][2])
    return order


def empty_game(folder):
    """A game whose script ends at once."""
    folder.mkdir()
    (folder / "Script.src").write_bytes(bytes.fromhex("53763230 00000000 0c000000 15000100"))
    (folder / "Point.dat").write_bytes(bytes(16))
    (folder / "Text.dat").write_bytes(b"")


def main():
    program = sys.argv[1] if len(sys.argv) > 1 else str(ROOT / "build" / "tova")
    if not shutil.which("valgrind"):
        sys.exit("valgrind is needed: scripts/install-packages.sh dev installs it")
    functions = symbols(program)
    entry = entry_point(program)
    with tempfile.TemporaryDirectory() as folder:
        game = pathlib.Path(folder) / "empty"
        empty_game(game)
        runs = [[str(game), "--headless", "--frames", "1", "--script-budget", "16384"]]
        sample = pathlib.Path(program).parent / "sample"
        if (sample / "Script.src").exists():
            runs.append([str(sample), "--headless", "--frames", "60"])
        else:
            print(f"No sample game at {sample} (build target sample): the empty game's start only")
        names, seen = [], set()
        for argv in runs:
            for name in functions_run(program, argv, functions, entry):
                if name not in seen:
                    seen.add(name)
                    names.append(name)
    ORDER.write_text(HEADER + "".join(name + "\n" for name in names))
    print(f"{ORDER.relative_to(ROOT)}: {len(names)} functions")


if __name__ == "__main__":
    main()
