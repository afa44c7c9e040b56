#!/usr/bin/env python3
"""The localisation generator accepts the real texts and fails on every kind of incomplete text.

Usage: generator_test.py <app/l10n folder>
"""

import re
import shutil
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

L10N = Path(sys.argv.pop(1)).resolve() if len(sys.argv) > 1 else Path(__file__).resolve().parents[2] / "app" / "l10n"
LANGUAGES = ["de", "en", "fr", "sq", "sr"]


class GeneratorTest(unittest.TestCase):
    def setUp(self):
        self.tmp = None
        self.fresh()

    def tearDown(self):
        shutil.rmtree(self.tmp)

    def fresh(self):
        """A new copy of the real texts."""
        if self.tmp:
            shutil.rmtree(self.tmp)
        self.tmp = Path(tempfile.mkdtemp())
        self.texts = self.tmp / "texts"
        shutil.copytree(L10N / "texts", self.texts)

    def run_generator(self, languages=LANGUAGES):
        return subprocess.run(
            [sys.executable, str(L10N / "generate_l10n.py"), "--texts", str(self.texts),
             "--template", str(L10N / "app_localizations.h.in"), "--out", str(self.tmp / "out"),
             "--languages", *languages],
            capture_output=True, text=True)

    def edit(self, code, old, new):
        path = self.texts / f"{code}.txt"
        text = path.read_text(encoding="utf-8")
        self.assertIn(old, text)
        path.write_text(text.replace(old, new, 1), encoding="utf-8")

    def test_real_texts_generate_every_table(self):
        result = self.run_generator()
        self.assertEqual(result.returncode, 0, result.stderr)
        out = self.tmp / "out"
        for code in LANGUAGES:
            self.assertTrue((out / f"app_localizations_{code}.cpp").exists())
        header = (out / "app_localizations.h").read_text(encoding="utf-8")
        self.assertEqual(header.count("= 0;"), 339 + 1)  # every key and languageCode
        self.assertIn("virtual QString delete_() const = 0;  // \"Delete\"", header)
        self.assertIn("virtual QString shownCount(int shown, int total) const = 0;  // \"{shown} of {total} shown\"", header)

    def test_incomplete_texts_fail(self):
        cases = [
            ("missing key", "de", "de", "today = Heute\n", "", "missing key 'today'"),
            ("empty text", "fr", "fr", "today = Aujourd’hui", "today =", "'today' has an empty text"),
            ("blank text", "sq", "sq", "today = Sot", "today =    ", "'today' has an empty text"),
            ("only a value", "sr", "sr", "viewingAs = Prikaz kao {name}", "viewingAs = {name}", "'viewingAs' has an empty text"),
            ("dropped value", "de", "de", "shownCount = {shown} von {total} angezeigt", "shownCount = {shown} angezeigt",
             "'shownCount' drops the value {total}"),
            ("unknown value", "fr", "fr", "Signaler {name}", "Signaler {user}", "'reportUserNamed' has no value {user}"),
            ("value on a plain key", "sq", "sq", "today = Sot", "today = Sot {name}", "'today' has no value {name}"),
            ("stray brace", "sr", "sr", "today = Danas", "today = Danas {", "'today' has a brace outside"),
            ("key twice", "de", "de", "today = Heute\n", "today = Heute\ntoday = Heute\n", "'today' is given twice"),
            ("key the reference lacks", "fr", "fr", "today = Aujourd’hui\n", "today = Aujourd’hui\ntomorrow = Demain\n",
             "'tomorrow' is not a key of the reference language"),
            ("values declared outside the reference", "de", "de", "viewingAs = ", "viewingAs(name: text) = ",
             "declare the values of 'viewingAs' in en.txt only"),
            ("bad line", "sq", "sq", "today = Sot\n", "today Sot\n", "not a 'key = text' line"),
            ("key missing from the reference", "en", "de", "today = Today\n", "", "'today' is not a key of the reference"),
            ("plural form missing", "sr", "sr", "[few] {count} odgovarajuća četa ", "",
             "'matchingConversations' gives the plural forms one, other; 'sr' needs one, few, other"),
            ("plural forms without a count", "de", "de", "today = Heute", "today = [one] Heute [other] Heute",
             "'today' has plural forms but takes no value {count}"),
            ("empty plural form", "fr", "fr", "[one] {count} discussion privée", "[one]",
             "'privateConversations' has an empty text"),
        ]
        # (case, file edited, file the problem is reported in, text before, text after, message)
        for name, code, reported, old, new, message in cases:
            with self.subTest(name):
                self.fresh()
                self.edit(code, old, new)
                result = self.run_generator()
                self.assertNotEqual(result.returncode, 0)
                self.assertRegex(result.stderr, rf"{reported}\.txt(:\d+)?: .*{re.escape(message)}")
                self.assertFalse((self.tmp / "out").exists(), "no tables are written from incomplete texts")

    def test_language_files_must_match_the_build(self):
        (self.texts / "sr.txt").unlink()
        result = self.run_generator()
        self.assertNotEqual(result.returncode, 0)
        self.assertIn("sr.txt: missing", result.stderr)

        self.fresh()
        shutil.copy(self.texts / "de.txt", self.texts / "it.txt")
        result = self.run_generator()
        self.assertNotEqual(result.returncode, 0)
        self.assertIn("it.txt: a language the build does not list", result.stderr)


if __name__ == "__main__":
    unittest.main(verbosity=1)
