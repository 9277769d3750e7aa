#!/usr/bin/env python3
"""The group policy templates in package/PolicyDefinitions against each other and the program.

  check_policy.py ROOT

Checks that the ADMX and both ADML files are well-formed XML and that the ADML files are UTF-8;
that every $(string.X) and $(presentation.X) the ADMX uses is in each ADML, and that neither
ADML has a string or presentation the other lacks; that each presentation's controls are the
elements of its policy; that the categories and supportedOn the policies name are defined; and
that every policy is for both computer and user, under the program's policy key, with the value
names and types the program reads, each number's range and each text's length the program's, and
each number's default in the editor within its range. Then looks for that key in the program's
sources: where it is defined, the value names must be there too. Prints each problem and exits 1
if there is one.
"""
import os
import re
import sys
import xml.etree.ElementTree as ET

NS = '{http://schemas.microsoft.com/GroupPolicy/2006/07/PolicyDefinitions}'
FOLDER = os.path.join('package', 'PolicyDefinitions')
ADMX = 'VeldraneBackup.admx'
LANGUAGES = ('en-US', 'zh-CN')

# Where the program reads its policies, and each value with the registry type it reads it as
# (REG_SZ from a text element, REG_DWORD 0/1 from enabled and disabled values, or from a decimal
# element).
KEY = r'Software\Policies\Veldrane\VeldraneBackup'
VALUES = {'AutoTime': 'REG_SZ', 'CatchUp': 'REG_DWORD', 'WakeToRun': 'REG_DWORD', 'BackupFiles': 'REG_SZ',
          'MinBackupKB': 'REG_DWORD', 'MaxBackupAgeHours': 'REG_DWORD', 'MinFreeMB': 'REG_DWORD'}
# The numbers' ranges the program takes, both ends (backup/policy.h), and the texts' longest.
RANGES = {'MinBackupKB': (1, 4194304), 'MaxBackupAgeHours': (0, 8760), 'MinFreeMB': (0, 4194304)}
LENGTHS = {'AutoTime': 5, 'BackupFiles': 259}
# The program's folders, whose C++ sources the key and value names are looked for in.
SOURCES = ('app', 'ui', 'backup', 'framework')

REFERENCE = re.compile(r'\$\((string|presentation)\.([^)]*)\)')

# The order the schema of the templates gives the children of these elements; the Group Policy
# editor refuses a file whose elements stand in another.
ORDER = {
    'policyDefinitions': ('policyNamespaces', 'supersededAdm', 'resources', 'supportedOn', 'categories', 'policies'),
    'policy': ('parentCategory', 'seeAlso', 'keywords', 'supportedOn', 'enabledValue', 'disabledValue',
               'enabledList', 'disabledList', 'elements'),
    'policyDefinitionResources': ('displayName', 'description', 'annotation', 'resources'),
    'resources': ('stringTable', 'presentationTable'),
}


def parse(path, problems):
    try:
        with open(path, 'rb') as f:
            data = f.read()
    except OSError as e:
        problems.append(f'{path}: cannot be read ({e.strerror})')
        return None
    if path.endswith('.adml'):
        try:
            data.decode('utf-8')
        except UnicodeDecodeError as e:
            problems.append(f'{path}: not UTF-8 (byte {e.start})')
            return None
    try:
        return ET.fromstring(data)
    except ET.ParseError as e:
        problems.append(f'{path}: not well-formed XML ({e})')
        return None


def check_order(root, where, problems):
    for element in root.iter():
        tag = element.tag[len(NS):]
        if tag not in ORDER or (tag == 'resources' and not len(element)):
            continue
        names = [child.tag[len(NS):] for child in element]
        places = [ORDER[tag].index(n) if n in ORDER[tag] else -1 for n in names]
        if -1 in places or places != sorted(places):
            problems.append(f'{where}: <{tag} {element.get("name", "")}> holds {names}; the schema has {list(ORDER[tag])}'
                            .replace(' >', '>'))


def references(admx):
    """{'string': {ids}, 'presentation': {ids}} that the ADMX's attributes use."""
    used = {'string': set(), 'presentation': set()}
    for element in admx.iter():
        for value in element.attrib.values():
            for kind, name in REFERENCE.findall(value):
                used[kind].add(name)
    return used


def defined(adml):
    resources = adml.find(NS + 'resources')
    strings = {s.get('id') for s in adml.iter(NS + 'string')}
    presentations = {p.get('id'): p for p in adml.iter(NS + 'presentation')}
    return strings, presentations, resources is not None


def registry_values(policy):
    """[(key, value name, type)] that the policy writes, and problems of its own values."""
    written = []
    key = policy.get('key')
    name = policy.get('valueName')
    if name is not None:
        kinds = set()
        for state in ('enabledValue', 'disabledValue'):
            value = policy.find(NS + state)
            if value is None or len(value) != 1:
                kinds.add(f'no single {state}')
                continue
            child = value[0]
            tag = child.tag[len(NS):]
            expected = '1' if state == 'enabledValue' else '0'
            if tag == 'decimal' and child.get('value') == expected:
                kinds.add('REG_DWORD')
            else:
                kinds.add(f'{state} {tag} {child.get("value")!r}')
        wrong = sorted(kinds - {'REG_DWORD'})
        written.append((key, name, ' and '.join(wrong) if wrong else 'REG_DWORD'))
    elements = policy.find(NS + 'elements')
    for element in (list(elements) if elements is not None else []):
        tag = element.tag[len(NS):]
        kind = tag
        if tag == 'text' and element.get('expandable', 'false') == 'false':
            kind = 'REG_SZ'
        elif tag == 'decimal' and element.get('storeAsText', 'false') == 'false':
            kind = 'REG_DWORD'
        written.append((element.get('key', key), element.get('valueName'), kind))
    return written


def check_limits(policy, presentations, problems):
    """Each decimal's range and each text's length as the program's; the editor's defaults within."""
    name = policy.get('name')
    elements = policy.find(NS + 'elements')
    for element in (list(elements) if elements is not None else []):
        tag = element.tag[len(NS):]
        value = element.get('valueName')
        if tag == 'decimal' and value in RANGES:
            taken = (element.get('minValue'), element.get('maxValue'))
            wanted = tuple(str(n) for n in RANGES[value])
            if taken != wanted:
                problems.append(f'policy {name}: value {value!r} takes {taken[0]}..{taken[1]}, '
                                f'the program {wanted[0]}..{wanted[1]}')
            for lang, shown in presentations.items():
                for box in shown.get(element.get('id'), []):
                    default = box.get('defaultValue')
                    if default is not None and not RANGES[value][0] <= int(default) <= RANGES[value][1]:
                        problems.append(f'{lang}: policy {name} suggests {default}, outside {wanted[0]}..{wanted[1]}')
        if tag == 'text' and value in LENGTHS and element.get('maxLength') != str(LENGTHS[value]):
            problems.append(f'policy {name}: value {value!r} at most {element.get("maxLength")} characters, '
                            f'the program {LENGTHS[value]}')


def check_templates(root, problems):
    folder = os.path.join(root, FOLDER)
    admx = parse(os.path.join(folder, ADMX), problems)
    admls = {lang: parse(os.path.join(folder, lang, 'VeldraneBackup.adml'), problems) for lang in LANGUAGES}
    if admx is None:
        return
    check_order(admx, 'ADMX', problems)
    for lang, adml in admls.items():
        if adml is not None:
            check_order(adml, lang, problems)

    used = references(admx)
    tables = {}
    for lang, adml in admls.items():
        if adml is None:
            continue
        strings, presentations, has_resources = defined(adml)
        if not has_resources:
            problems.append(f'{lang}: no <resources>')
        tables[lang] = (strings, presentations)
        for name in sorted(used['string'] - strings):
            problems.append(f'{lang}: no string {name!r}, which the ADMX uses')
        for name in sorted(used['presentation'] - set(presentations)):
            problems.append(f'{lang}: no presentation {name!r}, which the ADMX uses')
    for lang, (strings, presentations) in tables.items():
        for other, (other_strings, other_presentations) in tables.items():
            if other == lang:
                continue
            for name in sorted(other_strings - strings):
                problems.append(f'{lang}: no string {name!r}, which {other} has')
            for name in sorted(set(other_presentations) - set(presentations)):
                problems.append(f'{lang}: no presentation {name!r}, which {other} has')

    categories = {c.get('name') for c in admx.iter(NS + 'category')}
    supported = {d.get('name') for d in admx.iter(NS + 'definition')}
    for ref in admx.iter(NS + 'parentCategory'):
        if ref.get('ref') not in categories:
            problems.append(f'ADMX: parent category {ref.get("ref")!r} is not defined')
    for ref in admx.iter(NS + 'supportedOn'):
        if ref.get('ref') is not None and ref.get('ref') not in supported:
            problems.append(f'ADMX: supportedOn {ref.get("ref")!r} is not defined')

    seen = {}
    for policy in admx.iter(NS + 'policy'):
        name = policy.get('name')
        if policy.get('class') != 'Both':
            problems.append(f'policy {name}: class {policy.get("class")!r}, not "Both"')
        if policy.find(NS + 'parentCategory') is None:
            problems.append(f'policy {name}: in no category')
        for key, value, kind in registry_values(policy):
            if key != KEY:
                problems.append(f'policy {name}: key {key!r}, not {KEY!r}')
            if value in seen:
                problems.append(f'policy {name}: value {value!r} also set by policy {seen[value]}')
            seen[value] = name
            if value not in VALUES:
                problems.append(f'policy {name}: value {value!r} is none the program reads ({", ".join(VALUES)})')
            elif kind != VALUES[value]:
                problems.append(f'policy {name}: value {value!r} written as {kind}, the program reads {VALUES[value]}')
        # The presentation's controls are this policy's elements, one each.
        elements = policy.find(NS + 'elements')
        ids = sorted(e.get('id') for e in (list(elements) if elements is not None else []))
        match = REFERENCE.fullmatch(policy.get('presentation', ''))
        for lang, (_, presentations) in tables.items():
            presentation = presentations.get(match.group(2)) if match else None
            controls = sorted(c.get('refId') for c in presentation if c.get('refId')) if presentation is not None else []
            if (ids or match) and controls != ids:
                problems.append(f'{lang}: policy {name} shows controls {controls}, its elements are {ids}')
        boxes = {}
        for lang, (_, presentations) in tables.items():
            presentation = presentations.get(match.group(2)) if match else None
            boxes[lang] = {}
            for control in (presentation if presentation is not None else []):
                boxes[lang].setdefault(control.get('refId'), []).append(control)
        check_limits(policy, boxes, problems)
    for value in sorted(set(VALUES) - set(seen)):
        problems.append(f'ADMX: no policy sets {value!r}, which the program reads')


def check_sources(root, problems, notes):
    """Where the program defines its policy key, its value names are there too."""
    literal = re.compile(r'"' + re.escape(KEY.replace('\\', '\\\\')) + r'"')
    texts = {}
    for folder in SOURCES:
        for dirpath, _, files in os.walk(os.path.join(root, folder)):
            for file in sorted(files):
                if file.endswith(('.cpp', '.h')):
                    path = os.path.join(dirpath, file)
                    with open(path, encoding='utf-8', errors='replace') as f:
                        texts[os.path.relpath(path, root)] = f.read()
    with_key = sorted(path for path, text in texts.items() if literal.search(text))
    if not with_key:
        notes.append(f'the program\'s sources ({", ".join(SOURCES)}) define no constant "{KEY.replace(chr(92), chr(92) * 2)}"; '
                     'expected the policy key the program reads, with its value names beside it; '
                     'only the templates were checked')
        return
    notes.append(f'the policy key is defined in {", ".join(with_key)}')
    everything = '\n'.join(texts.values())
    for value in VALUES:
        if not re.search(r'(?:L|u8)?"' + re.escape(value) + '"', everything):
            problems.append(f'the program\'s sources define the key in {", ".join(with_key)} '
                            f'but never the value name "{value}"')


def check(root):
    problems, notes = [], []
    check_templates(root, problems)
    check_sources(root, problems, notes)
    return problems, notes


def main():
    if len(sys.argv) != 2:
        print('usage: check_policy.py ROOT', file=sys.stderr)
        return 2
    problems, notes = check(sys.argv[1])
    for note in notes:
        print('note: ' + note)
    for problem in problems:
        print('FAIL  ' + problem)
    if not problems:
        print('the group policy templates agree with each other and with the program')
    return 1 if problems else 0


if __name__ == '__main__':
    sys.exit(main())
