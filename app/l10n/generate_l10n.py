#!/usr/bin/env python3
"""Turns the translators' text files (app/l10n/texts/<code>.txt) into the C++ tables of AppLocalizations.

Every problem in the files fails the build with a message that names the file and line: a key
missing in a language, a key the reference language does not have, an empty text, a value
placeholder that the key does not take or that the reference text uses and the translation drops.
So a text that is missing for a language can never be a miss at run time.

File format (UTF-8, one text a line):
    # a comment
    key = Text shown to the user
    key(name: text, count: int) = Text with {name} and {count}
The reference language declares the values a key takes, in order; the other languages write
the key alone and place the values where their grammar wants them.

A key that takes a number named `count` may give its text in plural forms, each led by its
category, and each language gives exactly the forms its plural rules use (PLURAL_RULES):
    found(count: int) = [one] {count} chat found [other] {count} chats found
"""

import argparse
import re
import sys
from pathlib import Path

REFERENCE = "en"
TYPES = {"text": "const QString &", "int": "int "}
CPP_KEYWORDS = set("""
alignas alignof and and_eq asm auto bitand bitor bool break case catch char char8_t char16_t
char32_t class compl concept const consteval constexpr constinit const_cast continue co_await
co_return co_yield decltype default delete do double dynamic_cast else enum explicit export
extern false float for friend goto if inline int long mutable namespace new noexcept not not_eq
nullptr operator or or_eq private protected public register reinterpret_cast requires return
short signed sizeof static static_assert static_cast struct switch template this thread_local
throw true try typedef typeid typename union unsigned using virtual void volatile wchar_t while
xor xor_eq signals slots emit foreach forever
""".split())
# Members of the table that are not texts.
RESERVED = {"of", "languageCode"}

KEY_LINE = re.compile(r"^(?P<key>[a-z][A-Za-z0-9]*)(?:\((?P<args>[^)]*)\))?\s*=\s*(?P<text>.*)$")
ARG = re.compile(r"^(?P<name>[a-z][A-Za-z0-9]*)\s*:\s*(?P<type>\w+)$")
PLACEHOLDER = re.compile(r"\{([^{}]*)\}")
PLURAL_FORM = re.compile(r"\[(zero|one|two|few|many|other)\]")
# The plural categories of each language for whole numbers (CLDR), in the order they are tested,
# each with its condition on `count`; "other" takes every number the others leave.
PLURAL_RULES = {
    "de": [("one", "count == 1")],
    "en": [("one", "count == 1")],
    "fr": [("one", "count == 0 || count == 1")],
    "sq": [("one", "count == 1")],
    "sr": [("one", "count % 10 == 1 && count % 100 != 11"),
           ("few", "count % 10 >= 2 && count % 10 <= 4 && (count % 100 < 12 || count % 100 > 14)")],
}


class Problems:
    def __init__(self):
        self.items = []

    def add(self, where, message):
        self.items.append(f"{where}: {message}")


class Entry:
    def __init__(self, key, args, text, where):
        self.key = key
        self.args = args  # [(name, type)] or None when the line declares none
        self.text = text
        self.where = where


def read_language(path, problems):
    entries = {}
    for number, raw in enumerate(path.read_text(encoding="utf-8").splitlines(), start=1):
        where = f"{path}:{number}"
        line = raw.strip()
        if not line or line.startswith("#"):
            continue
        m = KEY_LINE.match(line)
        if not m:
            problems.add(where, f"not a 'key = text' line: {raw!r}")
            continue
        key, text = m.group("key"), m.group("text").strip()
        args = None
        if m.group("args") is not None:
            args = []
            for segment in filter(None, (p.strip() for p in m.group("args").split(","))):
                a = ARG.match(segment)
                if not a or a.group("type") not in TYPES:
                    problems.add(where, f"bad value declaration {segment!r} (write 'name: text' or 'name: int')")
                    continue
                args.append((a.group("name"), a.group("type")))
        if key in entries:
            problems.add(where, f"key '{key}' is given twice (first at {entries[key].where})")
            continue
        entries[key] = Entry(key, args, text, where)
    return entries


def split_text(entry, arg_names, problems):
    """The text as segments: ('lit', str) and ('arg', name). Reports stray braces and unknown values."""
    segments, pos = [], 0
    for m in PLACEHOLDER.finditer(entry.text):
        if m.start() > pos:
            segments.append(("lit", entry.text[pos:m.start()]))
        name = m.group(1)
        if name not in arg_names:
            problems.add(entry.where, f"'{entry.key}' has no value {{{name}}}")
        segments.append(("arg", name))
        pos = m.end()
    if pos < len(entry.text):
        segments.append(("lit", entry.text[pos:]))
    if any(("{" in p or "}" in p) for kind, p in segments if kind == "lit"):
        problems.add(entry.where, f"'{entry.key}' has a brace outside a {{value}}")
    if not "".join(p for kind, p in segments if kind == "lit").strip():
        problems.add(entry.where, f"'{entry.key}' has an empty text")
    for kind, p in segments:
        if kind == "lit" and any(ord(c) < 0x20 for c in p):
            problems.add(entry.where, f"'{entry.key}' has a control character")
    return segments


def split_forms(code, entry, arg_names, problems):
    """The text as [(category, segments)]: one form (category None) or one per plural category."""
    if not PLURAL_FORM.match(entry.text):
        return [(None, split_text(entry, arg_names, problems))]
    if "count" not in arg_names:
        problems.add(entry.where, f"'{entry.key}' has plural forms but takes no value {{count}}")
        return [(None, [])]
    rules = PLURAL_RULES.get(code)
    if rules is None:
        problems.add(entry.where, f"no plural rules for the language '{code}'")
        return [(None, [])]
    parts = PLURAL_FORM.split(entry.text)
    if parts[0].strip():
        problems.add(entry.where, f"'{entry.key}' has text before its first plural form")
    forms = []
    for category, text in zip(parts[1::2], parts[2::2]):
        form = Entry(entry.key, entry.args, text.strip(), entry.where)
        forms.append((category, split_text(form, arg_names, problems)))
    given = [c for c, _ in forms]
    wanted = [c for c, _ in rules] + ["other"]
    if sorted(given) != sorted(wanted):
        problems.add(entry.where, f"'{entry.key}' gives the plural forms {', '.join(given)}; "
                                  f"'{code}' needs {', '.join(wanted)}")
    return forms


def cpp_name(key):
    return key + "_" if key in CPP_KEYWORDS else key


def cpp_literal(text):
    out = []
    for c in text:
        o = ord(c)
        if c in '"\\':
            out.append("\\" + c)
        elif o < 0x80:
            out.append(c)
        elif o <= 0xFFFF:
            out.append(f"\\u{o:04x}")
        else:
            out.append(f"\\U{o:08x}")
    return 'QStringLiteral("' + "".join(out) + '")'


def signature(key, args, names=True, used=None):
    params = []
    for name, type_ in args or []:
        shown = names and (used is None or name in used)
        params.append(TYPES[type_] + (name if shown else f"/*{name}*/"))
    return f"QString {cpp_name(key)}({', '.join(params)}) const"


def body(segments, args):
    types = dict(args or [])
    parts = []
    for kind, p in segments:
        if kind == "lit":
            parts.append(cpp_literal(p))
        elif types[p] == "int":
            parts.append(f"QString::number({p})")
        else:
            parts.append(p)
    return " % ".join(parts)


def forms_body(code, forms, args):
    """The returned expression: the one form, or the plural forms chosen by the language's rules."""
    if forms[0][0] is None:
        return body(forms[0][1], args)
    by_category = dict(forms)
    expression = f"QString({body(by_category['other'], args)})"
    for category, condition in reversed(PLURAL_RULES[code]):
        expression = f"({condition}) ? QString({body(by_category[category], args)}) : {expression}"
    return expression


def form_args(forms):
    """The names of the values that any of the forms shows."""
    return {p for _, segments in forms for kind, p in segments if kind == "arg"}


def class_name(code):
    return "AppLocalizations" + code[:1].upper() + code[1:]


HEADER_NOTE = "// Generated by app/l10n/generate_l10n.py from app/l10n/texts/*.txt. Edit those, not this file.\n"


def write_if_changed(path, content):
    if path.exists() and path.read_text(encoding="utf-8") == content:
        return
    path.write_text(content, encoding="utf-8")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--texts", required=True, type=Path)
    parser.add_argument("--template", required=True, type=Path)
    parser.add_argument("--out", required=True, type=Path)
    parser.add_argument("--languages", required=True, nargs="+")
    options = parser.parse_args()

    problems = Problems()
    languages = options.languages
    if REFERENCE not in languages:
        problems.add(options.texts, f"the reference language '{REFERENCE}' is not among {languages}")
    files = {p.stem for p in options.texts.glob("*.txt")}
    for stray in sorted(files - set(languages)):
        problems.add(options.texts / f"{stray}.txt", "a language the build does not list")
    tables = {}
    for code in languages:
        path = options.texts / f"{code}.txt"
        if not path.exists():
            problems.add(path, "missing")
            continue
        tables[code] = read_language(path, problems)
    if problems.items or REFERENCE not in tables:
        return fail(problems)

    reference = tables[REFERENCE]
    keys = list(reference)
    seen_names = {}
    for key, entry in reference.items():
        name = cpp_name(key)
        if key in RESERVED:
            problems.add(entry.where, f"'{key}' is a member of the table; choose another key")
        if name in seen_names:
            problems.add(entry.where, f"'{key}' clashes with '{seen_names[name]}'")
        seen_names[name] = key
        names = [n for n, _ in entry.args or []]
        if len(set(names)) != len(names):
            problems.add(entry.where, f"'{key}' declares a value twice")

    segments = {}
    for code, entries in tables.items():
        for key in keys:
            if key not in entries:
                problems.add(options.texts / f"{code}.txt", f"missing key '{key}'")
        for key, entry in entries.items():
            if key not in reference:
                problems.add(entry.where, f"'{key}' is not a key of the reference language")
                continue
            if code != REFERENCE and entry.args is not None:
                problems.add(entry.where, f"declare the values of '{key}' in {REFERENCE}.txt only")
            ref_args = reference[key].args or []
            segments[(code, key)] = split_forms(code, entry, {n for n, _ in ref_args}, problems)
    for code in tables:
        if code == REFERENCE:
            continue
        for key in keys:
            if (code, key) not in segments or (REFERENCE, key) not in segments:
                continue
            wanted = form_args(segments[(REFERENCE, key)])
            given = form_args(segments[(code, key)])
            for name in sorted(wanted - given):
                problems.add(tables[code][key].where, f"'{key}' drops the value {{{name}}}")
            for name in sorted(given - wanted):
                problems.add(tables[code][key].where, f"'{key}' shows {{{name}}}, which {REFERENCE}.txt does not")
    if problems.items:
        return fail(problems)

    options.out.mkdir(parents=True, exist_ok=True)
    decls = []
    for key in keys:
        decls.append(f"  virtual {signature(key, reference[key].args, names=True)} = 0;  // \"{reference[key].text}\"")
    template = options.template.read_text(encoding="utf-8")
    if "@ACCESSORS@" not in template:
        problems.add(options.template, "has no @ACCESSORS@ line")
        return fail(problems)
    write_if_changed(options.out / "app_localizations.h",
                     HEADER_NOTE + template.replace("@ACCESSORS@", "\n".join(decls)))

    tables_h = [HEADER_NOTE, "// The language tables: the only implementations of AppLocalizations.\n",
                "#pragma once\n\n#include \"l10n/app_localizations.h\"\n\n#include <QList>\n#include <QStringView>\n#include <memory>\n\n"]
    for code in languages:
        cls = class_name(code)
        tables_h.append(f"class {cls} final : public AppLocalizations {{\npublic:\n")
        tables_h.append(f"  QString languageCode() const override {{ return {cpp_literal(code)}; }}\n")
        for key in keys:
            tables_h.append(f"  {signature(key, reference[key].args)} override;\n")
        tables_h.append("};\n\n")
    codes = ", ".join(f'"{c}"' for c in languages)
    tables_h.append(f"// The language codes that have a table, in the order they are matched: {codes}.\n")
    tables_h.append("const QList<QString> &appLocalizationsLanguageCodes();\n\n")
    tables_h.append("// A new table for exactly this language code, or none when no table has it.\n")
    tables_h.append("std::unique_ptr<AppLocalizations> createAppLocalizations(QStringView languageCode);\n")
    write_if_changed(options.out / "app_localizations_tables.h", "".join(tables_h))

    visitor = [HEADER_NOTE,
               "// Every key of AppLocalizations with its text in one table, for checks that run over whole tables.\n",
               "// Keys with values get sample values: each text value is its name in angle brackets, each number 12.\n",
               "#pragma once\n\n#include \"l10n/app_localizations.h\"\n\n",
               "// Calls visit(key, text, number of values) once per key, in the order of the reference file.\n",
               "template <typename Visit>\nvoid forEachAppLocalizationsText(const AppLocalizations &table, Visit &&visit) {\n"]
    for key in keys:
        args = reference[key].args or []
        samples = ", ".join(cpp_literal(f"<{n}>") if t == "text" else "12" for n, t in args)
        visitor.append(f'  visit(u"{key}", table.{cpp_name(key)}({samples}), {len(args)});\n')
    visitor.append("}\n")
    write_if_changed(options.out / "app_localizations_keys.h", "".join(visitor))

    for code in languages:
        cls = class_name(code)
        out = [HEADER_NOTE, '#include "l10n/app_localizations_tables.h"\n\n']
        for key in keys:
            args = reference[key].args
            forms = segments[(code, key)]
            used = form_args(forms)
            if forms[0][0] is not None:
                used.add("count")
            sig = signature(key, args, used=used).replace(f"QString {cpp_name(key)}(", f"QString {cls}::{cpp_name(key)}(", 1)
            out.append(f"{sig} {{ return {forms_body(code, forms, args)}; }}\n")
        write_if_changed(options.out / f"app_localizations_{code}.cpp", "".join(out))

    factory = [HEADER_NOTE, '#include "l10n/app_localizations_tables.h"\n\n',
               "const QList<QString> &appLocalizationsLanguageCodes() {\n",
               "  static const QList<QString> codes{" + ", ".join(cpp_literal(c) for c in languages) + "};\n",
               "  return codes;\n}\n\n",
               "std::unique_ptr<AppLocalizations> createAppLocalizations(QStringView languageCode) {\n"]
    for code in languages:
        factory.append(f"  if (languageCode == u\"{code}\") return std::make_unique<{class_name(code)}>();\n")
    factory.append("  return nullptr;\n}\n")
    write_if_changed(options.out / "app_localizations_tables.cpp", "".join(factory))
    return 0


def fail(problems):
    print("Localisation texts are incomplete:", file=sys.stderr)
    for item in problems.items:
        print("  " + item, file=sys.stderr)
    return 1


if __name__ == "__main__":
    sys.exit(main())
