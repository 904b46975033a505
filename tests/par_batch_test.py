#!/usr/bin/python3
"""The distributed batch of the table of pars on a tiny range, on local clusters: two workers
and eight give the same table; a batch stopped halfway and started again keeps its finished
chunks untouched and gives the same table; the merge refuses a line whose solution does not
reach the goal.

  tests/par_batch_test.py PAR_BATCH_TOOL
"""
import os
import pathlib
import subprocess
import sys
import tempfile
import unittest

TOP = pathlib.Path(__file__).resolve().parent.parent
BATCH = TOP / "tools" / "par-batch"
TOOL = None
# Two board sizes and difficulties, six numbers in chunks of two: twelve chunks.
RANGE = ["--sizes", "4,8", "--difficulties", "1,2", "--numbers", "0-5", "--chunk", "2",
         "--nodes", "200000"]
CHUNKS = 12


def batch(results, table, *extra):
    done = subprocess.run([sys.executable, str(BATCH), "--tool", TOOL, "--results", str(results),
                           *RANGE, *extra] + (["--table", str(table)] if table else []),
                          stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True,
                          check=False, timeout=600)
    if done.returncode != 0:
        raise AssertionError(f"par-batch failed ({done.returncode}):\n{done.stdout}")
    return done.stdout


def entry_lines(results):
    lines = []
    for path in sorted(results.glob("*.txt")):
        lines += [line for line in path.read_text().splitlines() if not line.startswith("#")]
    return lines


class ParBatchTest(unittest.TestCase):
    def setUp(self):
        self.work = pathlib.Path(tempfile.mkdtemp(prefix="par-batch-",
                                                  dir=os.environ.get("TEST_TMPDIR")))

    def test_two_workers_and_eight_give_the_same_table(self):
        two, eight = self.work / "two", self.work / "eight"
        batch(two, self.work / "two.bin", "--workers", "2")
        batch(eight, self.work / "eight.bin", "--workers", "8")
        self.assertEqual(len(list(two.glob("*.txt"))), CHUNKS)
        self.assertEqual(entry_lines(two), entry_lines(eight))
        self.assertEqual(len(entry_lines(two)), 2 * 2 * 6)
        self.assertEqual((self.work / "two.bin").read_bytes(),
                         (self.work / "eight.bin").read_bytes())

    def test_a_stopped_batch_goes_on_where_it_stopped(self):
        whole, halves = self.work / "whole", self.work / "halves"
        batch(whole, self.work / "whole.bin", "--workers", "2")
        said = batch(halves, None, "--workers", "2", "--stop-after", "5")
        self.assertIn("stopped after 5 chunks", said)
        first = {p.name: (p.stat().st_ino, p.stat().st_mtime_ns) for p in halves.glob("*.txt")}
        self.assertEqual(len(first), 5)
        said = batch(halves, self.work / "halves.bin", "--workers", "2")
        self.assertIn(f"5 finished chunks kept, {CHUNKS - 5} to run", said)
        for name, seen in first.items():
            p = halves / name
            self.assertEqual((p.stat().st_ino, p.stat().st_mtime_ns), seen, name)
        self.assertEqual(len(list(halves.glob("*.txt"))), CHUNKS)
        self.assertEqual((self.work / "halves.bin").read_bytes(),
                         (self.work / "whole.bin").read_bytes())
        said = batch(halves, None, "--workers", "2")
        self.assertIn(f"{CHUNKS} finished chunks kept, 0 to run", said)

    def test_the_merge_refuses_a_solution_that_misses_the_goal(self):
        results = self.work / "results"
        batch(results, self.work / "good.bin", "--workers", "2")
        path = sorted(results.glob("s8-d2-*.txt"))[0]
        lines = path.read_text().splitlines()
        fields = lines[0].split()
        # The last roll dropped: one roll short of the goal, with its length and bound to match.
        fields[3] = str(int(fields[3]) - 1)
        fields[4] = str(min(int(fields[4]), int(fields[3])))
        fields[5] = "1" if fields[3] == fields[4] else "0"
        fields[6] = fields[6][:-3] or "-"
        bad = self.work / "bad.txt"
        bad.write_text(" ".join(fields) + "\n")
        table = self.work / "bad.bin"
        done = subprocess.run([TOOL, "merge", str(table), str(bad)], stderr=subprocess.PIPE,
                              text=True, check=False)
        self.assertNotEqual(done.returncode, 0)
        self.assertIn("does not reach the goal", done.stderr)
        self.assertFalse(table.exists())


if __name__ == "__main__":
    TOOL = os.path.abspath(sys.argv.pop(1))
    unittest.main()
