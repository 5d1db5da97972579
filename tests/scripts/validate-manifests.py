#!/usr/bin/env python3
"""Checks the package managers' manifests of a release.

    validate-manifests.py MANIFESTS RELEASE-FOLDER SCHEMAS

MANIFESTS holds winget/ and scoop/pelmora.json (scripts/package-manifests.sh);
RELEASE-FOLDER holds the zips and SHA256SUMS they were filled from; SCHEMAS holds the
published schemas (winget-1.28.0/, scoop/schema.json). Each manifest must pass its JSON
schema (draft-07) and the rules winget checks beyond it: a zip names its nested installer
type; a portable nested installer names one .exe that the zip holds at that path; no
Scope; one identifier, version and manifest version across the files, and the default
locale's file. Every hash must be the one SHA256SUMS gives its zip. And what this
program needs of them: no UpgradeBehavior uninstallPrevious (an upgrade that uninstalls
first deletes the slots wherever purging is the user's setting), a command alias that is
the program's own name, a ReleaseDate, InstallationNotes in every locale, and Scoop's
notes on where the slots are. Prints one line per
finding ("FAIL: ...") and "ok: ..." per check; exit code 1 on any finding.
"""
import json
import os
import re
import sys
import zipfile

import jsonschema
import yaml

SCHEMA = "1.28.0"
failures = []


def fail(text):
    failures.append(text)
    print(f"FAIL: {text}")


def schema_errors(document, schema_path, what):
    with open(schema_path, encoding="utf-8") as source:
        schema = json.load(source)
    validator = jsonschema.Draft7Validator(schema)
    errors = sorted(validator.iter_errors(document), key=lambda e: list(e.absolute_path))
    for error in errors:
        fail(f"{what}: {'/'.join(str(p) for p in error.absolute_path) or '(root)'}: {error.message}")
    if not errors:
        print(f"ok: {what} passes {os.path.basename(schema_path)}")


def main(argv):
    if len(argv) != 4:
        sys.stderr.write("usage: validate-manifests.py MANIFESTS RELEASE-FOLDER SCHEMAS\n")
        return 2
    manifests, release, schemas = argv[1:]
    sums = {}
    with open(os.path.join(release, "SHA256SUMS"), encoding="utf-8") as listing:
        for line in listing:
            digest, name = line.split()
            sums[name.lstrip("*")] = digest.lower()

    winget = os.path.join(manifests, "winget")
    documents = {}
    for name in sorted(os.listdir(winget)):
        with open(os.path.join(winget, name), encoding="utf-8") as source:
            documents[name] = yaml.safe_load(source)
    kinds = {}
    for name, document in documents.items():
        kind = document.get("ManifestType")
        kinds.setdefault(kind, []).append((name, document))
        version = document.get("ManifestVersion")
        if version != SCHEMA:
            fail(f"{name}: ManifestVersion {version!r}, not {SCHEMA}")
            continue
        schema_errors(document, os.path.join(schemas, f"winget-{SCHEMA}", f"manifest.{kind}.{SCHEMA}.json"), name)
        if kind in ("defaultLocale", "locale") and not str(document.get("InstallationNotes") or "").strip():
            fail(f"{name}: no InstallationNotes (how to start it, where the slots are, what deletes them)")
    for kind in ("version", "installer", "defaultLocale"):
        if len(kinds.get(kind, [])) != 1:
            fail(f"winget: {len(kinds.get(kind, []))} manifests of type {kind}, not one")
    if any(len(kinds.get(kind, [])) != 1 for kind in ("version", "installer", "defaultLocale")):
        return 1
    identity = {(d.get("PackageIdentifier"), d.get("PackageVersion")) for d in documents.values()}
    if len(identity) != 1:
        fail(f"winget: the files name different packages or versions: {sorted(identity)}")
    version_manifest = kinds["version"][0][1]
    default = kinds["defaultLocale"][0][1]
    if default.get("PackageLocale") != version_manifest.get("DefaultLocale"):
        fail(f"winget: DefaultLocale {version_manifest['DefaultLocale']} has no defaultLocale file")
    locales = sorted(str(d.get("PackageLocale")) for _, d in kinds.get("locale", []))
    if "ja-JP" not in locales:
        fail("winget: no ja-JP locale")

    installer_name, installer = kinds["installer"][0]
    if not re.fullmatch(r"\d{4}-\d{2}-\d{2}", str(installer.get("ReleaseDate", ""))):
        fail(f"{installer_name}: no ReleaseDate YYYY-MM-DD, but {installer.get('ReleaseDate')!r}")
    if "Scope" in installer:
        fail(f"{installer_name}: a portable installer takes no Scope")
    architectures = []
    for entry in installer.get("Installers", []):
        merged = {**{k: v for k, v in installer.items() if k != "Installers"}, **entry}
        where = f"{installer_name}, {merged.get('Architecture')}"
        architectures.append(merged.get("Architecture"))
        if "Scope" in entry:
            fail(f"{where}: a portable installer takes no Scope")
        if merged.get("InstallerType") != "zip":
            fail(f"{where}: InstallerType {merged.get('InstallerType')!r}, not zip")
        if merged.get("NestedInstallerType") != "portable":
            fail(f"{where}: a zip needs NestedInstallerType portable, not {merged.get('NestedInstallerType')!r}")
        nested = merged.get("NestedInstallerFiles") or []
        if len(nested) != 1:
            fail(f"{where}: a portable nested installer names one file, not {len(nested)}")
        if merged.get("UpgradeBehavior") == "uninstallPrevious":
            fail(f"{where}: UpgradeBehavior uninstallPrevious: with purgePortablePackage set, an upgrade deletes Data")
        for item in nested:
            program = item.get("RelativeFilePath", "").replace("\\", "/").rsplit("/", 1)[-1]
            alias = item.get("PortableCommandAlias")
            if alias is not None and alias.lower() != program.lower().removesuffix(".exe"):
                fail(f"{where}: PortableCommandAlias {alias!r} is not the program's own name {program!r}")
        if merged.get("ArchiveBinariesDependOnPath") is not True:
            fail(f"{where}: ArchiveBinariesDependOnPath must be true: the program writes Data beside itself")
        zip_name = str(merged.get("InstallerUrl", "")).rsplit("/", 1)[-1]
        if zip_name not in sums:
            fail(f"{where}: {zip_name} is not in SHA256SUMS")
            continue
        if str(merged.get("InstallerSha256", "")).lower() != sums[zip_name]:
            fail(f"{where}: InstallerSha256 is not SHA256SUMS's sum of {zip_name}")
        with zipfile.ZipFile(os.path.join(release, zip_name)) as archive:
            held = set(archive.namelist())
        for item in nested:
            path = item["RelativeFilePath"].replace("\\", "/")
            if not path.lower().endswith(".exe"):
                fail(f"{where}: the portable file {path} is no .exe")
            if path not in held:
                fail(f"{where}: {zip_name} does not hold {path} (it holds {sorted(held)})")
        if not failures:
            print(f"ok: {where}: {zip_name}, its sum, and {', '.join(i['RelativeFilePath'] for i in nested)} in it")
    if sorted(architectures) != ["x64", "x86"]:
        fail(f"{installer_name}: installers for {architectures}, not x64 and x86")

    with open(os.path.join(manifests, "scoop", "pelmora.json"), encoding="utf-8") as source:
        scoop = json.load(source)
    schema_errors(scoop, os.path.join(schemas, "scoop", "schema.json"), "scoop/pelmora.json")
    if scoop.get("version") != version_manifest.get("PackageVersion"):
        fail(f"scoop/pelmora.json: version {scoop.get('version')}, winget's {version_manifest.get('PackageVersion')}")
    for bits, suffix in (("64bit", "win64"), ("32bit", "win32")):
        entry = scoop.get("architecture", {}).get(bits, {})
        zip_name = entry.get("url", "").rsplit("/", 1)[-1]
        if not zip_name.endswith(f"-{suffix}.zip") or zip_name not in sums:
            fail(f"scoop/pelmora.json: {bits} takes {zip_name!r}, not a users' {suffix} zip of SHA256SUMS")
        elif entry.get("hash", "").lower() != sums[zip_name]:
            fail(f"scoop/pelmora.json: the {bits} hash is not SHA256SUMS's sum of {zip_name}")
        else:
            print(f"ok: scoop/pelmora.json {bits}: {zip_name} and its sum")
    if scoop.get("persist") != "Data":
        fail("scoop/pelmora.json: persist must be Data, where the slots are")
    notes = scoop.get("notes") or []
    notes = " ".join([notes] if isinstance(notes, str) else notes)
    if "$persist_dir" not in notes or "-p" not in notes:
        fail("scoop/pelmora.json: the notes say neither where the slots are kept ($persist_dir) nor what deletes them")
    if ["pelmora.exe", "Pelmora"] not in scoop.get("shortcuts", []):
        fail("scoop/pelmora.json: no shortcut for pelmora.exe")
    if "checkver" not in scoop or "autoupdate" not in scoop:
        fail("scoop/pelmora.json: no checkver or autoupdate")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
