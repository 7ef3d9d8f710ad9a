#!/usr/bin/env python3
"""The steps `sfxhost help steps` lists (from the step table) are the steps
docs/sfxhost.md's tables of the scenario file list, with the same words.

usage: steps_doc.py DOC PROGRAM [EMULATOR...]
"""
import re
import subprocess
import sys


def doc_steps(path):
    text = open(path, encoding="utf-8").read()
    section = text[text.index("### The scenario file"):text.index("## The trace")]
    steps = []
    for line in section.splitlines():
        if not line.startswith("| `"):
            continue
        cells = [c.strip() for c in re.split(r"(?<!\\)\|", line)[1:-1]]
        plain = [c.replace("`", "").replace("\\|", "|") for c in cells]
        steps.append((plain[0], plain[1]))
    return steps


def help_steps(command):
    out = subprocess.run(command + ["help", "steps"], capture_output=True, check=True).stdout.decode("utf-8")
    steps = []
    for line in out.splitlines()[1:]:
        if line.startswith("      "):
            syntax, what = steps[-1]
            steps[-1] = (syntax, (what + " " + line.strip()).strip())
        elif line.startswith("  "):
            steps.append((line.strip(), ""))
    return steps


def main():
    doc, program, emulator = sys.argv[1], sys.argv[2], [a for a in sys.argv[3:] if a]
    documented, listed = doc_steps(doc), help_steps(emulator + [program])
    if not listed:
        print("sfxhost help steps listed no step")
        return 1
    missing = [s for s in listed if s not in documented]
    extra = [s for s in documented if s not in listed]
    for syntax, what in missing:
        print(f"not in {doc}: | `{syntax}` | {what} |")
    for syntax, what in extra:
        print(f"not in the step table: | `{syntax}` | {what} |")
    if missing or extra:
        return 1
    print(f"{len(listed)} steps, the same in the table and the doc")
    return 0


if __name__ == "__main__":
    sys.exit(main())
