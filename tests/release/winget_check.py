#!/usr/bin/python3
"""Reads a release's winget manifests back and checks each value against its one source.

    winget_check.py SOURCE_DIR RELEASE_DIR URL_BASE [SCHEMA_DIR] [--entry EDITION=REG_FILE]...

SOURCE_DIR is the project (the results table, the edition table, the texts and the registry
names are read from its sources); RELEASE_DIR the release folder (its installers and winget/);
SCHEMA_DIR the published JSON schemas of version 1.12.0, or absent, in which case the output
says that the schema check did not run. Each --entry names a Wine prefix's system.reg after a
real install of that edition: the entry that the install wrote must be the one the manifest
correlates. Prints one line per check; exits 1 when any fails.
"""
import hashlib
import json
import os
import re
import struct
import sys

import yaml

failures = 0


def check(ok, what, got=None, expected=None):
    """Prints the outcome of one check, with what was got and expected when it failed."""
    global failures
    if ok:
        print(f"ok   {what}")
    else:
        failures += 1
        print(f"FAIL {what}: got {got!r}, expected {expected!r}")


def source(root, path):
    with open(os.path.join(root, path), encoding="utf-8") as f:
        return f.read()


def c_string(text, name):
    """The value of `inline constexpr char NAME[] = "...";` or `const char NAME[] = "..." "...";`."""
    m = re.search(r"\b" + name + r"\[\]\s*=\s*((?:\s*\"(?:[^\"\\]|\\.)*\")+)\s*;", text)
    if not m:
        raise SystemExit(f"winget_check: {name} not found")
    parts = re.findall(r"\"((?:[^\"\\]|\\.)*)\"", m.group(1))
    return "".join(parts).encode().decode("unicode_escape")


def results_table(root):
    """The codes of the program's results table, in its order: its rows name the constants."""
    header = source(root, "ground/results.h")
    constants = {n: int(v) for n, v in re.findall(r"constexpr int (RESULT_\w+) = (-?\d+);", header)}
    table = source(root, "ground/results.cpp")
    body = table[table.index("RESULT_MEANINGS[] = {"):]
    body = body[: body.index("\n};")]
    return [constants[n] for n in re.findall(r"\{\s*(RESULT_\w+)\s*,", body)]


def edition_versions(root):
    """{edition name: version text} from the edition table."""
    table = source(root, "editions/editions.cpp")
    return dict(re.findall(r'\.name = "(\w+)",\s*\.versionText = "([^"]+)"', table))


def entry_values(reg_file, key_name):
    """The string values of the uninstall entry `key_name` in a Wine system.reg, in either
    registry view; {} when the key is not there."""
    with open(reg_file, encoding="utf-8", errors="replace") as f:
        text = f.read()
    wanted = ("\\\\Uninstall\\\\" + key_name + "]").lower()
    values, inside = {}, False
    for line in text.splitlines():
        if line.startswith("["):
            inside = line.split("]")[0].lower().endswith(wanted[:-1])
            continue
        if inside:
            m = re.match(r'^"([^"]+)"="(.*)"$', line)
            if m:
                values[m.group(1)] = m.group(2).replace("\\\\", "\\").replace('\\"', '"')
    return values


def pe_machine(data):
    """The machine field of a PE file's header."""
    at = struct.unpack_from("<I", data, 0x3C)[0]
    return struct.unpack_from("<H", data, at + 4)[0]


def main(argv):
    entries = {}
    args = []
    i = 0
    while i < len(argv):
        if argv[i] == "--entry":
            edition, reg = argv[i + 1].split("=", 1)
            entries[edition] = reg
            i += 2
        else:
            args.append(argv[i])
            i += 1
    root, release, url_base = args[0], args[1], args[2].rstrip("/")
    schema_dir = args[3] if len(args) > 3 else None

    codes = results_table(root)
    versions = edition_versions(root)
    texts = source(root, "procedures/texts.h")
    display_name = c_string(texts, "ENTRY_DISPLAY_NAME")
    publisher = c_string(texts, "ENTRY_PUBLISHER")
    vendor = c_string(texts, "VENDOR_ADDRESS")
    key = c_string(source(root, "install/registry.cpp"), "UNINSTALL_KEY")
    product_code = key.rsplit("\\", 1)[1]
    check(len(codes) > 1 and 0 in codes, "results table read", codes, "several codes with 0")
    check(set(versions) == {"Indigo", "Cobalt"}, "edition table read", versions, "both editions")

    schemas = {}
    if schema_dir and os.path.isdir(schema_dir):
        import jsonschema

        for kind in ("version", "installer", "defaultLocale"):
            with open(os.path.join(schema_dir, f"manifest.{kind}.1.12.0.json")) as f:
                schemas[kind] = json.load(f)
    else:
        print(f"NOT RUN: the schema check (no published schemas at {schema_dir or '(none given)'})")

    for edition, version in sorted(versions.items()):
        ident = f"QX-Audio.Mixarro.{edition}"
        folder = os.path.join(release, "winget", ident)
        exe_name = f"MixarroSetup-{edition}.exe"
        with open(os.path.join(release, exe_name), "rb") as f:
            exe = f.read()
        files = {
            "version": f"{ident}.yaml",
            "installer": f"{ident}.installer.yaml",
            "defaultLocale": f"{ident}.locale.en-US.yaml",
        }
        docs = {}
        for kind, name in files.items():
            path = os.path.join(folder, name)
            with open(path, encoding="utf-8") as f:
                text = f.read()
            first = text.splitlines()[0] if text else ""
            expected_first = (
                f"# yaml-language-server: $schema=https://aka.ms/winget-manifest.{kind}.1.12.0.schema.json"
            )
            check(first == expected_first, f"{edition} {name}: schema line", first, expected_first)
            doc = yaml.safe_load(text)
            docs[kind] = doc
            if kind in schemas:
                errors = sorted(
                    jsonschema.Draft7Validator(schemas[kind]).iter_errors(doc), key=lambda e: e.path
                )
                check(not errors, f"{edition} {name}: valid against the published 1.12.0 schema",
                      [f"{list(e.path)}: {e.message}" for e in errors], [])
            check(doc.get("ManifestType") == kind and doc.get("ManifestVersion") == "1.12.0",
                  f"{edition} {name}: type and version", (doc.get("ManifestType"),
                  doc.get("ManifestVersion")), (kind, "1.12.0"))
            check(doc.get("PackageIdentifier") == ident and doc.get("PackageVersion") == version,
                  f"{edition} {name}: identifier and the edition table's version",
                  (doc.get("PackageIdentifier"), doc.get("PackageVersion")), (ident, version))

        inst = docs["installer"]
        installers = inst.get("Installers") or []
        check(len(installers) == 1, f"{edition}: one installer", len(installers), 1)
        one = installers[0] if installers else {}
        sha = hashlib.sha256(exe).hexdigest().upper()
        check(one.get("InstallerSha256") == sha, f"{edition}: InstallerSha256 of the released file",
              one.get("InstallerSha256"), sha)
        url = f"{url_base}/{exe_name}"
        check(one.get("InstallerUrl") == url, f"{edition}: InstallerUrl", one.get("InstallerUrl"), url)
        machine = pe_machine(exe)
        check(one.get("Architecture") == "x86" and machine == 0x14C,
              f"{edition}: Architecture x86 and the file is an i386 image",
              (one.get("Architecture"), hex(machine)), ("x86", "0x14c"))
        m = re.search(rb'requestedExecutionLevel level="(\w+)"', exe)
        level = m.group(1).decode() if m else None
        expected_elevation = "elevatesSelf" if level == "requireAdministrator" else None
        check(inst.get("ElevationRequirement") == expected_elevation,
              f"{edition}: ElevationRequirement from the file's manifest ({level})",
              inst.get("ElevationRequirement"), expected_elevation)
        check(inst.get("InstallerType") == "exe" and inst.get("Scope") == "machine",
              f"{edition}: InstallerType exe, Scope machine", (inst.get("InstallerType"),
              inst.get("Scope")), ("exe", "machine"))
        switches = inst.get("InstallerSwitches") or {}
        check(switches.get("Silent") == "-h -i" and switches.get("SilentWithProgress") == "-h -i",
              f"{edition}: silent switches", switches, "-h -i for both")
        check(inst.get("UpgradeBehavior") == "uninstallPrevious", f"{edition}: UpgradeBehavior",
              inst.get("UpgradeBehavior"), "uninstallPrevious")
        listed = [c.get("InstallerReturnCode") for c in inst.get("ExpectedReturnCodes") or []]
        wanted = [c for c in codes if c != 0]
        check(listed == wanted, f"{edition}: ExpectedReturnCodes are the results table's non-zero codes",
              listed, wanted)
        arp = (inst.get("AppsAndFeaturesEntries") or [{}])[0]
        expected_arp = {"DisplayName": display_name, "Publisher": publisher,
                        "DisplayVersion": version, "ProductCode": product_code}
        check(arp == expected_arp, f"{edition}: AppsAndFeaturesEntries from the texts", arp, expected_arp)

        guide = source(root, "docs/deploying.md")
        section = guide[guide.index("\n## winget"):]
        section = section[: section.index("\n## ", 1)]
        told = {int(c): r for c, r in re.findall(r"\n\| (-?\d+) \| `(\w+)` \|", section)}
        given = {c.get("InstallerReturnCode"): c.get("ReturnResponse")
                 for c in inst.get("ExpectedReturnCodes") or []}
        check(told and all(given.get(c) == r for c, r in told.items()),
              f"{edition}: the guide's winget responses are the manifest's", given, told)

        loc = docs["defaultLocale"]
        check(loc.get("Publisher") == publisher and loc.get("PublisherUrl") == vendor
              and loc.get("ShortDescription") == display_name,
              f"{edition}: default locale from the texts",
              (loc.get("Publisher"), loc.get("PublisherUrl"), loc.get("ShortDescription")),
              (publisher, vendor, display_name))
        check(docs["version"].get("DefaultLocale") == loc.get("PackageLocale"),
              f"{edition}: the version file names the default locale's file",
              docs["version"].get("DefaultLocale"), loc.get("PackageLocale"))

        if edition in entries:
            real = entry_values(entries[edition], product_code)
            seen = {k: real.get(k) for k in ("DisplayName", "Publisher", "DisplayVersion")}
            check(bool(real), f"{edition}: a real install wrote the entry named by ProductCode",
                  sorted(real), f"a key ending in Uninstall\\{product_code}")
            check(seen == {k: arp.get(k) for k in seen},
                  f"{edition}: the real entry's values are the manifest's", seen,
                  {k: arp.get(k) for k in seen})
            quiet = real.get("QuietUninstallString", "")
            check(quiet.endswith(f'\\{exe_name}" -h -u'),
                  f"{edition}: the real entry's QuietUninstallString removes silently", quiet,
                  f'"...\\{exe_name}" -h -u')
        else:
            print(f"NOT RUN: {edition}: the comparison with the entry of a real install")

    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
