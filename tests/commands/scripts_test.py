#!/usr/bin/env python3
"""The top-level scripts' options: what scripts/setup installs for each job, and the jobs
setting of scripts/test, demo and panel. Nothing is installed or built here.

usage: scripts_test.py SOURCE_DIR
"""
import os
import subprocess
import sys
import unittest

SOURCE = ""


def script(*args, **env):
    done = subprocess.run([os.path.join(SOURCE, "scripts", args[0])] + list(args[1:]), capture_output=True,
                          text=True, timeout=60, env=dict(os.environ, **env), stdin=subprocess.DEVNULL)
    return done.returncode, done.stdout, done.stderr


def packages(job=None):
    code, out, err = script("setup", "--list", *([job] if job else []))
    if code != 0:
        raise AssertionError(err)
    return set(out.split())


class Setup(unittest.TestCase):
    def test_each_job_installs_only_what_it_needs(self):
        demo, panel, test = packages("demo"), packages("panel"), packages("test")
        self.assertEqual(packages(), test, "plain scripts/setup is the full set (CI)")
        self.assertLess(panel, demo)
        self.assertLess(demo, test)
        self.assertIn("chromium", demo)  # the demo's picture of the panel
        for heavy in ("wine", "wine32:i386", "mono-mcs", "valgrind", "clang", "lintian", "g++-mingw-w64-i686"):
            with self.subTest(package=heavy):
                self.assertNotIn(heavy, demo)
                self.assertIn(heavy, test)

    def test_an_unknown_job_is_refused(self):
        code, out, err = script("setup", "--list", "everything")
        self.assertEqual((code, out), (2, ""))
        self.assertIn("unknown job 'everything' (demo, panel or test", err)


class Jobs(unittest.TestCase):
    def test_a_bad_jobs_setting_is_refused_before_anything_runs(self):
        for args, env in [(["-j", "many"], {}), ([], {"KALVESTA_JOBS": "0"}), (["--frobnicate"], {})]:
            with self.subTest(args=args, env=env):
                code, out, err = script("test", *args, **env)
                self.assertEqual(code, 2, err)
                self.assertEqual(out, "")

    def test_demo_takes_j(self):
        # Past the option, a missing build is what stops them: -j N itself was taken.
        empty = os.path.join(SOURCE, "build", "no-such-tree")
        code, out, err = script("demo", "--run-only", "-j", "2", "--build-dir", empty)
        self.assertEqual(code, 1, err)
        self.assertIn("no kalvesta-cli or virtual board", err)
        code, out, err = script("demo", "-j")
        self.assertNotEqual(code, 0)
        self.assertIn("-j needs a number of jobs", err)


if __name__ == "__main__":
    SOURCE = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
