#!/usr/bin/env python3
"""The panel's page in a real browser (headless Chromium) against the virtual board: live
readings, a scope trace and a rolling chart that scrolls, started from the page's own
buttons; a fault injected in the virtual board shows on the page as an error.

usage: browser_test.py -- PANEL_COMMAND...
"""
import os
import sys
import time
import unittest

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, here)
sys.path.insert(0, os.path.join(here, "..", "..", "panel"))
from headless_browser import PANEL_LIVE, Browser  # noqa: E402
from panel_process import Panel  # noqa: E402

COMMAND = []
SIGNALS = "card = USB\nch1.amplitude = 1\nch1.frequency = 50\nch2.dc = 0.5\nch2.amplitude = 0.25\n"


def dataset(browser, name):
    return browser.evaluate(f"Number(document.body.dataset.{name})")


class Page(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.browser = Browser()

    @classmethod
    def tearDownClass(cls):
        cls.browser.close()

    def test_live_readings_scope_and_scrolling_chart(self):
        panel = Panel(COMMAND, SIGNALS)
        try:
            b = self.browser
            b.open(panel.url)
            self.assertTrue(b.wait_for("Number(document.body.dataset.readings) >= 2"), "no readings arrived")
            self.assertEqual(b.evaluate("document.getElementById('link').textContent"), "live")
            for cell in ("v1", "i1", "v2", "i2"):
                text = b.evaluate(f"document.getElementById('{cell}').textContent")
                self.assertRegex(text, r"^-?\d+\.\d{4}$", cell)
            self.assertIn("TARVION-SIM/BOOT", b.evaluate("document.getElementById('info').textContent"))

            b.evaluate("document.getElementById('scope-capture').click()")
            b.evaluate("document.getElementById('rolling-start').click()")
            self.assertTrue(b.wait_for(PANEL_LIVE), "the plots never filled")
            self.assertEqual(dataset(b, "scopePoints"), 1000)  # two channels of 500
            first = b.evaluate("rolling.first")
            self.assertTrue(b.wait_for(f"rolling.first > {first} + 1000"), "the rolling chart did not scroll")
            self.assertGreater(b.evaluate("Number(document.getElementById('rolling').dataset.points)"), 0)
            self.assertEqual(b.evaluate("document.getElementById('rolling-status').textContent"), "running")

            b.evaluate("document.getElementById('rolling-stop').click()")
            self.assertTrue(b.wait_for("document.getElementById('rolling-status').textContent.startsWith('stopped')"))
            self.assertEqual(dataset(b, "errors"), 0, b.evaluate("document.getElementById('errors').textContent"))
        finally:
            self.assertEqual(panel.stop(), 0, panel.errors)

    def test_controls_legends_download_and_quit(self):
        panel = Panel(COMMAND, SIGNALS)
        try:
            b = self.browser
            b.open(panel.url)
            self.assertTrue(b.wait_for("Number(document.body.dataset.readings) >= 1"), "no readings arrived")
            # A capture of 200 samples per channel every 250 us, as the controls say.
            b.evaluate("document.getElementById('scope-period').value = '250';"
                       "document.getElementById('scope-samples').value = '200';"
                       "document.getElementById('scope-capture').click()")
            self.assertTrue(b.wait_for("Number(document.body.dataset.scopePoints) === 400"), "no capture of 2 x 200")
            self.assertEqual(b.evaluate("lastCapture.period_us"), 250)
            csv = b.evaluate("captureCsv(lastCapture)").splitlines()
            self.assertEqual(csv[0], "index,channel_1,channel_2")
            self.assertEqual(len(csv), 201)
            self.assertEqual(csv[1].split(",")[1:], [str(c) for c in b.evaluate(
                "[lastCapture.channels[0].samples[0], lastCapture.channels[1].samples[0]]")])
            self.assertFalse(b.evaluate("document.getElementById('scope-csv').disabled"))
            # The legend above the traces; the chart as wide as the page gives it.
            for chart in ("scope",):
                legend_bottom = b.evaluate(f"Number(document.getElementById('{chart}').dataset.legendBottom)")
                plot_top = b.evaluate(f"Number(document.getElementById('{chart}').dataset.plotTop)")
                self.assertLessEqual(legend_bottom, plot_top)
            width, shown, page = b.evaluate("[document.getElementById('scope').width, "
                                            "document.getElementById('scope').clientWidth, document.body.clientWidth]")
            self.assertEqual(width, shown)
            self.assertGreater(shown, 0.9 * page)
            # Continuous captures with the same controls, then off again: neither is refused.
            b.evaluate("document.getElementById('scope-continuous').click()")
            self.assertTrue(b.wait_for("Number(document.body.dataset.scopePoints) === 400 && "
                                       "document.getElementById('scope-continuous').checked"))
            b.evaluate("document.getElementById('scope-continuous').click()")
            deadline = time.monotonic() + 10
            while panel.json("GET", "/api/state")["scope_continuous"] and time.monotonic() < deadline:
                time.sleep(0.1)
            self.assertFalse(panel.json("GET", "/api/state")["scope_continuous"], "the continuous capture did not stop")
            self.assertEqual(dataset(b, "errors"), 0, b.evaluate("document.getElementById('errors').textContent"))
            # Rolling reads of 50 samples per channel.
            b.evaluate("document.getElementById('rolling-samples').value = '50';"
                       "document.getElementById('rolling-start').click()")
            self.assertTrue(b.wait_for("Number(document.body.dataset.rollingReads) >= 2"), "no rolling reads")
            self.assertEqual(b.evaluate("rolling.channels[0].length % 50"), 0)
            b.evaluate("document.getElementById('rolling-stop').click()")
            self.assertTrue(b.wait_for("document.getElementById('rolling-status').textContent.startsWith('stopped')"))
            # Quit: the page says the panel stopped, shows no value and offers no control.
            b.evaluate("document.getElementById('quit').click()")
            self.assertTrue(b.wait_for("!document.getElementById('stopped').hidden"), "the page did not show the stop")
            self.assertEqual(b.evaluate("[...document.querySelectorAll('button, input, select')]"
                                        ".filter((c) => !c.disabled).length"), 0)
            self.assertEqual(b.evaluate("document.getElementById('v1').textContent"), "–")
            self.assertEqual(b.evaluate("document.getElementById('link').textContent"), "panel stopped")
            self.assertEqual(panel.process.wait(timeout=30), 0)
        finally:
            panel.stop()

    def test_board_fault_shows_as_an_error(self):
        panel = Panel(COMMAND, SIGNALS + "fault.measure.8 = status 7\n")
        try:
            b = self.browser
            b.open(panel.url)
            self.assertTrue(b.wait_for("Number(document.body.dataset.errors) > 0"), "no error shown")
            self.assertFalse(b.evaluate("document.getElementById('errors').hidden"))
            self.assertIn("_AMPEREMETRE_RESULTATS 2 -> 7: board status 7",
                          b.evaluate("document.getElementById('error-list').textContent"))
            self.assertEqual(b.evaluate("document.getElementById('i2').textContent"), "error")
            self.assertTrue(b.wait_for("document.querySelector('#calls tr.failed') !== null"))
            self.assertIn("_AMPEREMETRE_RESULTATS 2", b.evaluate("document.querySelector('#calls tr.failed').textContent"))
        finally:
            self.assertEqual(panel.stop(), 0, panel.errors)


if __name__ == "__main__":
    COMMAND = sys.argv[sys.argv.index("--") + 1:]
    suite = unittest.defaultTestLoader.loadTestsFromTestCase(Page)
    result = unittest.TextTestRunner(verbosity=2).run(suite)
    sys.exit(0 if result.wasSuccessful() else 1)
