#!/usr/bin/env python3
"""Writes the package managers' manifests of a release from its folder.

    package-manifests.py RELEASE-FOLDER REPOSITORY OUT-FOLDER [DOWNLOAD-BASE]

RELEASE-FOLDER is what scripts/release.sh made (build/release): the users' zips
Pelmora-<version>-win64.zip and -win32.zip and SHA256SUMS, whose sums go into the
manifests. REPOSITORY is the project's owner/name on GitHub, whose release of the tag
v<version> holds the zips. Writes into OUT-FOLDER winget/ (a multi-file manifest of schema
1.28.0: version, installer, the default locale en-US and ja-JP) and scoop/pelmora.json.
The release date comes from src/platform/Version.h, where the version is written too.
DOWNLOAD-BASE is the address the zips are downloaded from, the GitHub release's by
default; the package managers' own trial serves them from a local address instead.
"""
import json
import os
import re
import sys

IDENTIFIER = "Pelmora.Pelmora"
SCHEMA = "1.28.0"
VERSION_HEADER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "src", "platform",
                              "Version.h")

EN_SHORT = "Saves where the desktop icons stand into numbered slots and puts them back."
EN_LONG = (
    "Pelmora remembers where the icons on the Windows desktop stand and puts them back. "
    "Save the arrangement into one of 100 numbered slots and load it again after a resolution "
    "change, a docking cycle or a remote-desktop session has scrambled the icons. The window "
    "and the messages are in Japanese; it works on any Windows code page. The slots are files "
    "in a Data folder beside pelmora.exe, which winget's and Scoop's upgrades and uninstalls "
    "keep unless told to purge."
)
JA_SHORT = "デスクトップのアイコンの配置をスロットに記録して、あとで元に戻すソフトです。"
JA_LONG = (
    "Pelmora は、デスクトップのアイコンの位置を 100 個のスロットに記録しておき、"
    "解像度の変更やドッキング、リモートデスクトップなどで配置が崩れたときに元の位置へ戻します。"
    "スロットは pelmora.exe と同じフォルダーの Data フォルダーに記録され、winget や Scoop の"
    "アップグレードやアンインストールのあとも残ります（削除を指定したときを除きます）。"
)
# What winget shows once the package is installed: how to start it (a portable package gets
# no Start menu entry), where the slots are, what deletes them, and that a running program
# cannot be replaced.
EN_INSTALLATION_NOTES = (
    "winget adds no Start menu entry: start Pelmora with the command pelmora in a new terminal "
    "or in the Run box (Windows+R). The slots are kept in the Data folder beside pelmora.exe, in "
    "%LOCALAPPDATA%\\Microsoft\\WinGet\\Packages\\Pelmora.Pelmora_*. winget upgrade and "
    "winget uninstall keep them; winget uninstall --purge, or the setting "
    "uninstallBehavior.purgePortablePackage, deletes them. Close Pelmora before an upgrade or "
    "an uninstall."
)
JA_INSTALLATION_NOTES = (
    "スタートメニューには追加されません。新しく開いたコマンドプロンプトか、"
    "「ファイル名を指定して実行」（Windows キー＋R）で pelmora と入力して起動してください。"
    "スロットは pelmora.exe と同じフォルダーの Data フォルダー"
    "（%LOCALAPPDATA%\\Microsoft\\WinGet\\Packages\\Pelmora.Pelmora_*）に記録されます。"
    "winget upgrade と winget uninstall では残り、winget uninstall --purge や、"
    "設定の uninstallBehavior.purgePortablePackage では削除されます。"
    "アップグレードとアンインストールの前に Pelmora を終了してください。"
)
SCOOP_NOTES = [
    "The slots are kept in $persist_dir\\Data (the Data folder beside pelmora.exe links there).",
    "scoop update pelmora and scoop uninstall pelmora keep them; scoop uninstall pelmora -p deletes them.",
    "Close Pelmora before scoop update or scoop uninstall.",
]
TAGS = ["desktop", "icons", "layout", "restore", "portable"]


def sums_of(folder):
    sums = {}
    with open(os.path.join(folder, "SHA256SUMS"), encoding="utf-8") as listing:
        for line in listing:
            digest, name = line.rstrip("\n").split(None, 1)
            sums[name.lstrip("*")] = digest.lower()
    return sums


def release_date():
    with open(VERSION_HEADER, encoding="utf-8") as header:
        match = re.search(r'^#define PELMORA_RELEASE_DATE "(\d{4}-\d{2}-\d{2})"$', header.read(), re.MULTILINE)
    if not match:
        raise SystemExit(f"error: {VERSION_HEADER} defines no PELMORA_RELEASE_DATE")
    return match.group(1)


def version_of(folder):
    versions = set()
    for name in os.listdir(folder):
        match = re.fullmatch(r"Pelmora-(\d+\.\d+\.\d+)-win(64|32)\.zip", name)
        if match:
            versions.add(match.group(1))
    if len(versions) != 1:
        raise SystemExit(f"error: {folder} holds the users' zips of {sorted(versions) or 'no version'}, not of one")
    return versions.pop()


def yaml_text(kind, fields):
    """A manifest as winget's community repository writes them: a schema comment, then the
    fields; values are quoted as JSON strings, which YAML reads the same."""
    lines = [f"# yaml-language-server: $schema=https://aka.ms/winget-manifest.{kind}.{SCHEMA}.schema.json", ""]

    def scalar(value):
        if isinstance(value, bool):
            return "true" if value else "false"
        return json.dumps(value, ensure_ascii=False)

    def emit(key, value, indent):
        pad = "  " * indent
        if isinstance(value, list):
            lines.append(f"{pad}{key}:")
            for item in value:
                if isinstance(item, dict):
                    first = True
                    for k, v in item.items():
                        prefix = f"{pad}- " if first else f"{pad}  "
                        if isinstance(v, (list, dict)):
                            raise SystemExit("error: nested lists are not written")
                        lines.append(f"{prefix}{k}: {scalar(v)}")
                        first = False
                else:
                    lines.append(f"{pad}- {scalar(item)}")
        else:
            lines.append(f"{pad}{key}: {scalar(value)}")

    for key, value in fields.items():
        emit(key, value, 0)
    return "\n".join(lines) + "\n"


def main(argv):
    if len(argv) not in (4, 5):
        sys.stderr.write("usage: package-manifests.py RELEASE-FOLDER REPOSITORY OUT-FOLDER [DOWNLOAD-BASE]\n")
        return 2
    folder, repository, out = argv[1:4]
    version = version_of(folder)
    released = release_date()
    sums = sums_of(folder)
    page = f"https://github.com/{repository}"
    download = argv[4].rstrip("/") if len(argv) == 5 else f"{page}/releases/download/v{version}"
    zips = {bits: f"Pelmora-{version}-win{bits}.zip" for bits in ("64", "32")}
    for name in zips.values():
        if name not in sums:
            raise SystemExit(f"error: {folder}/SHA256SUMS has no sum of {name}")

    winget = os.path.join(out, "winget")
    os.makedirs(winget, exist_ok=True)
    common = {"PackageIdentifier": IDENTIFIER, "PackageVersion": version}

    def locale(tag, kind, short, description, extra):
        return {
            **common,
            "PackageLocale": tag,
            "Publisher": "The Pelmora developers",
            "PublisherUrl": page,
            "PublisherSupportUrl": f"{page}/issues",
            "PackageName": "Pelmora",
            "PackageUrl": page,
            "License": "MIT",
            "LicenseUrl": f"{page}/blob/v{version}/LICENSE",
            "ShortDescription": short,
            "Description": description,
            **extra,
            "ReleaseNotesUrl": f"{page}/releases/tag/v{version}",
            "ManifestType": kind,
            "ManifestVersion": SCHEMA,
        }

    manifests = {
        f"{IDENTIFIER}.yaml": ("version", {**common, "DefaultLocale": "en-US", "ManifestType": "version",
                                           "ManifestVersion": SCHEMA}),
        f"{IDENTIFIER}.installer.yaml": ("installer", {
            **common,
            "InstallerType": "zip",
            "NestedInstallerType": "portable",
            "NestedInstallerFiles": [{"RelativeFilePath": "pelmora.exe", "PortableCommandAlias": "pelmora"}],
            # The program writes its Data folder beside itself: winget runs it where it was
            # unpacked, through the PATH, not through a link elsewhere.
            "ArchiveBinariesDependOnPath": True,
            "ReleaseDate": released,
            "Installers": [
                {"Architecture": "x64", "InstallerUrl": f"{download}/{zips['64']}",
                 "InstallerSha256": sums[zips["64"]].upper()},
                {"Architecture": "x86", "InstallerUrl": f"{download}/{zips['32']}",
                 "InstallerSha256": sums[zips["32"]].upper()},
            ],
            "ManifestType": "installer",
            "ManifestVersion": SCHEMA,
        }),
        f"{IDENTIFIER}.locale.en-US.yaml": ("defaultLocale", locale("en-US", "defaultLocale", EN_SHORT, EN_LONG,
                                                                   {"Moniker": "pelmora", "Tags": TAGS,
                                                                    "InstallationNotes": EN_INSTALLATION_NOTES})),
        f"{IDENTIFIER}.locale.ja-JP.yaml": ("locale", locale("ja-JP", "locale", JA_SHORT, JA_LONG,
                                                             {"InstallationNotes": JA_INSTALLATION_NOTES})),
    }
    for name, (kind, fields) in manifests.items():
        with open(os.path.join(winget, name), "w", encoding="utf-8", newline="\n") as target:
            target.write(yaml_text(kind, fields))

    scoop = {
        "version": version,
        "description": EN_SHORT,
        "homepage": page,
        "license": "MIT",
        "architecture": {
            "64bit": {"url": f"{download}/{zips['64']}", "hash": sums[zips["64"]]},
            "32bit": {"url": f"{download}/{zips['32']}", "hash": sums[zips["32"]]},
        },
        "shortcuts": [["pelmora.exe", "Pelmora"]],
        "persist": "Data",
        "notes": SCOOP_NOTES,
        "checkver": {"github": page},
        "autoupdate": {
            "architecture": {
                "64bit": {"url": f"{page}/releases/download/v$version/Pelmora-$version-win64.zip"},
                "32bit": {"url": f"{page}/releases/download/v$version/Pelmora-$version-win32.zip"},
            },
            "hash": {"url": "$baseurl/SHA256SUMS"},
        },
    }
    os.makedirs(os.path.join(out, "scoop"), exist_ok=True)
    with open(os.path.join(out, "scoop", "pelmora.json"), "w", encoding="utf-8", newline="\n") as target:
        json.dump(scoop, target, indent=4, ensure_ascii=False)
        target.write("\n")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
