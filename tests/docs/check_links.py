#!/usr/bin/env python3
"""Every link of the project's pages leads somewhere.

    check_links.py ROOT           checks ROOT/README.md and ROOT/docs/*.md
    check_links.py FILE.md ...    checks those files

A relative link must name a file or folder that exists; a link with #anchor must match a heading
of the target page as GitHub makes its id (lower case, punctuation dropped, spaces to hyphens,
Chinese kept, -1, -2 ... for repeated headings). Links inside code are not links. Web links are
not fetched. Prints one line per broken link, then a summary; exit code 1 if any is broken.
"""
import os
import re
import sys

FENCE = re.compile(r'^\s{0,3}(```|~~~)')
HEADING = re.compile(r'^\s{0,3}(#{1,6})\s+(.*?)\s*#*\s*$')
CODE_SPAN = re.compile(r'(`+).*?\1')
# [text](target) and ![alt](target); the target ends at whitespace (an optional "title" follows).
LINK = re.compile(r'!?\[(?:[^\[\]]|\[[^\]]*\])*\]\(\s*<?([^)\s>]*)>?(?:\s+"[^"]*")?\s*\)')
HTML_ANCHOR = re.compile(r'<a\s+(?:name|id)="([^"]+)"', re.I)


def slug(heading):
    """The id GitHub gives a heading's text."""
    text = re.sub(r'!?\[([^\]]*)\]\([^)]*\)', r'\1', heading)  # a link's text stays
    text = text.replace('`', '')
    text = re.sub(r'<[^>]+>', '', text)
    text = text.strip().lower()
    text = re.sub(r'[^\w\- ]', '', text)
    return text.replace(' ', '-')


def prose_lines(text):
    """(line number, line) outside fenced code."""
    fenced = None
    for number, line in enumerate(text.split('\n'), 1):
        m = FENCE.match(line)
        if m:
            if fenced is None:
                fenced = m.group(1)
            elif m.group(1) == fenced:
                fenced = None
            continue
        if fenced is None:
            yield number, line


def anchors(text):
    """The ids a page's headings (and explicit <a name> marks) give."""
    seen = {}
    ids = set()
    for _, line in prose_lines(text):
        ids.update(HTML_ANCHOR.findall(CODE_SPAN.sub('', line)))
        m = HEADING.match(line)
        if not m:
            continue
        base = slug(m.group(2))
        n = seen.get(base, 0)
        seen[base] = n + 1
        ids.add(base if n == 0 else '%s-%d' % (base, n))
    return ids


def read(path):
    with open(path, encoding='utf-8') as f:
        return f.read()


def broken_links(path):
    """(line, target, why) for each link of the page at path that leads nowhere."""
    text = read(path)
    here = os.path.dirname(os.path.abspath(path))
    problems = []
    cache = {}
    for number, line in prose_lines(text):
        for target in LINK.findall(CODE_SPAN.sub('', line)):
            if not target or re.match(r'^[a-z][a-z0-9+.-]*:', target, re.I):
                continue  # web and mail links are not fetched
            file_part, _, anchor = target.partition('#')
            dest = os.path.normpath(os.path.join(here, file_part)) if file_part else os.path.abspath(path)
            if not os.path.exists(dest):
                problems.append((number, target, 'no such file'))
                continue
            if not anchor:
                continue
            if not dest.endswith('.md') or os.path.isdir(dest):
                problems.append((number, target, 'an anchor in a file that is not a page'))
                continue
            if dest not in cache:
                cache[dest] = anchors(read(dest))
            if anchor not in cache[dest]:
                problems.append((number, target, 'no heading with that id in %s' % os.path.basename(dest)))
    return problems


def pages(args):
    if len(args) == 1 and os.path.isdir(args[0]):
        root = args[0]
        docs = os.path.join(root, 'docs')
        found = [os.path.join(root, 'README.md')]
        if os.path.isdir(docs):
            found += sorted(os.path.join(docs, n) for n in os.listdir(docs) if n.endswith('.md'))
        return found
    return args


def main(args):
    if not args:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    files = pages(args)
    broken = 0
    for path in files:
        for number, target, why in broken_links(path):
            print('%s:%d: %s: %s' % (path, number, target, why))
            broken += 1
    print('%d pages checked, %s' % (len(files), 'every link resolves' if not broken else '%d broken links' % broken))
    return 1 if broken else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
