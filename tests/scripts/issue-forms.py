#!/usr/bin/env python3
"""Checks the GitHub issue forms in .github/ISSUE_TEMPLATE as GitHub reads them.

    issue-forms.py ISSUE_TEMPLATE-FOLDER

Every form (*.yml but config.yml) must be YAML holding what GitHub's issue-form syntax
requires: a name, a description and a body of known element types, each input, textarea,
dropdown and checkboxes with a label, ids and labels unique in a form, a markdown element
with a value, dropdowns and checkboxes with options, render on a textarea only, and at
least one element that is no markdown; names unique across the forms. config.yml, when
there, holds a boolean blank_issues_enabled and contact links with a name, a url and
about. Then the fields the readme's 連絡先 promises: the problem report asks for the
Windows, the bitness, where Pelmora came from, what was pressed, the message as shown and
the slot's screen size; the tester's report for the Windows it ran on and the report.
Prints "FAIL: ..." per finding and "ok: ..." per form; exit code 1 on any finding.
"""
import os
import re
import sys

import yaml

KNOWN_TOP = {"name", "description", "title", "labels", "assignees", "body", "projects", "type"}
TYPES = {"markdown", "textarea", "input", "dropdown", "checkboxes"}
PROMISED = {
    "problem-report.yml": {"windows", "bits", "source", "pressed", "message", "screen-size"},
    "tester-report.yml": {"windows", "report"},
}
failures = []


def fail(text):
    failures.append(text)
    print(f"FAIL: {text}")


def nonempty_text(value):
    return isinstance(value, str) and value.strip() != ""


def check_form(name, form):
    if not isinstance(form, dict):
        fail(f"{name}: not a mapping")
        return None
    for key in sorted(set(form) - KNOWN_TOP):
        fail(f"{name}: unknown top-level key {key!r}")
    for key in ("name", "description"):
        if not nonempty_text(form.get(key)):
            fail(f"{name}: no {key}")
    body = form.get("body")
    if not isinstance(body, list) or not body:
        fail(f"{name}: no body")
        return None
    ids, labels, fields = set(), set(), 0
    for index, element in enumerate(body):
        where = f"{name}: body[{index}]"
        if not isinstance(element, dict) or element.get("type") not in TYPES:
            fail(f"{where}: type {element.get('type') if isinstance(element, dict) else element!r} is not one of {sorted(TYPES)}")
            continue
        kind = element["type"]
        attributes = element.get("attributes")
        if not isinstance(attributes, dict):
            fail(f"{where}: no attributes")
            continue
        if "id" in element:
            if not re.fullmatch(r"[A-Za-z0-9_-]+", str(element["id"])):
                fail(f"{where}: id {element['id']!r} holds characters other than letters, digits, - and _")
            if element["id"] in ids:
                fail(f"{where}: id {element['id']!r} used twice")
            ids.add(element["id"])
        if kind == "markdown":
            if not nonempty_text(attributes.get("value")):
                fail(f"{where}: a markdown element needs a value")
            continue
        fields += 1
        label = attributes.get("label")
        if not nonempty_text(label):
            fail(f"{where}: no label")
        elif label in labels:
            fail(f"{where}: label {label!r} used twice")
        labels.add(label)
        if kind in ("dropdown", "checkboxes"):
            options = attributes.get("options")
            if not isinstance(options, list) or not options:
                fail(f"{where}: a {kind} needs options")
            elif kind == "dropdown" and (not all(nonempty_text(o) for o in options) or len(set(options)) != len(options)):
                fail(f"{where}: a dropdown's options are texts, each once")
            elif kind == "checkboxes" and not all(isinstance(o, dict) and nonempty_text(o.get("label")) for o in options):
                fail(f"{where}: every checkbox needs a label")
        if "render" in attributes and kind != "textarea":
            fail(f"{where}: render is for a textarea only")
        required = (element.get("validations") or {}).get("required", False)
        if not isinstance(required, bool):
            fail(f"{where}: validations.required is no boolean")
    if fields == 0:
        fail(f"{name}: no element other than markdown")
    missing = PROMISED.get(name, set()) - ids
    if missing:
        fail(f"{name}: no field {sorted(missing)}")
    return form.get("name")


def check_config(path):
    with open(path, encoding="utf-8") as source:
        config = yaml.safe_load(source) or {}
    if "blank_issues_enabled" in config and not isinstance(config["blank_issues_enabled"], bool):
        fail("config.yml: blank_issues_enabled is no boolean")
    for link in config.get("contact_links", []) or []:
        if not all(nonempty_text(link.get(k)) for k in ("name", "url", "about")):
            fail("config.yml: a contact link needs name, url and about")


def main(argv):
    if len(argv) != 2:
        sys.stderr.write("usage: issue-forms.py ISSUE_TEMPLATE-FOLDER\n")
        return 2
    folder = argv[1]
    names = {}
    forms = sorted(f for f in os.listdir(folder) if f.endswith((".yml", ".yaml")) and f not in ("config.yml", "config.yaml"))
    for name in sorted(set(PROMISED) - set(forms)):
        fail(f"no form {name}")
    for name in forms:
        try:
            with open(os.path.join(folder, name), encoding="utf-8") as source:
                form = yaml.safe_load(source)
        except yaml.YAMLError as error:
            fail(f"{name}: not YAML: {error}")
            continue
        before = len(failures)
        title = check_form(name, form)
        if title in names:
            fail(f"{name}: the name {title!r} is {names[title]}'s too")
        names[title] = name
        if len(failures) == before:
            print(f"ok: {name} ({title})")
    if os.path.exists(os.path.join(folder, "config.yml")):
        check_config(os.path.join(folder, "config.yml"))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
