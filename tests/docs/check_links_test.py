#!/usr/bin/env python3
"""The link check against small pages: what it must take and what it must refuse."""
import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check_links  # noqa: E402

# The target page every case links into, and the other files beside it.
TARGET = """# Title
## Installing on workstations (for administrators)
## Screens at 100 % and more
## Wine's fonts
### `make pictures`
## 安装与卸载（管理员）
## Notes
## Notes
```
## Not a heading in code
```
"""

# (what the case shows, the page's text, the broken targets it must report)
CASES = [
    ('a file link that exists', '[t](target.md) ![p](pic.png) [d](sub/)', []),
    ('a file link that does not', 'See [t](gone.md) and ![p](pic.jpg).', ['gone.md', 'pic.jpg']),
    ('anchors as GitHub makes them',
     '[a](target.md#installing-on-workstations-for-administrators) [b](target.md#screens-at-100--and-more) '
     '[c](target.md#wines-fonts) [d](target.md#make-pictures) [e](target.md#安装与卸载管理员) '
     '[f](target.md#notes) [g](target.md#notes-1)', []),
    ('an anchor that no heading gives',
     '[a](target.md#installing) [b](target.md#notes-2) [c](target.md#not-a-heading-in-code)',
     ['target.md#installing', 'target.md#notes-2', 'target.md#not-a-heading-in-code']),
    ('an anchor in the page itself', '# Here\n[a](#here) [b](#there)', ['#there']),
    ('an anchor in a file that is not a page', '[a](pic.png#x)', ['pic.png#x']),
    ('links in code are not links', '`[a](gone.md)`\n```\n[b](gone.md)\n```', []),
    ('web links are not fetched', '[a](https://example.invalid/x) [b](mailto:x@example.invalid)', []),
    ('a folder above, resolved from the page', '[a](../sub/../target.md#title)', []),
]


class LinkCheckTest(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        root = self.dir.name
        os.mkdir(os.path.join(root, 'sub'))
        with open(os.path.join(root, 'target.md'), 'w', encoding='utf-8') as f:
            f.write(TARGET)
        open(os.path.join(root, 'pic.png'), 'w').close()

    def tearDown(self):
        self.dir.cleanup()

    def test_cases(self):
        for name, text, expected in CASES:
            with self.subTest(name):
                page = os.path.join(self.dir.name, 'page.md')
                if '../sub' in text:
                    page = os.path.join(self.dir.name, 'sub', 'page.md')
                with open(page, 'w', encoding='utf-8') as f:
                    f.write(text + '\n')
                found = [target for _, target, _ in check_links.broken_links(page)]
                self.assertEqual(found, expected)

    def test_exit_code(self):
        page = os.path.join(self.dir.name, 'page.md')
        with open(page, 'w', encoding='utf-8') as f:
            f.write('[a](target.md#title)\n')
        self.assertEqual(check_links.main([page]), 0)
        with open(page, 'w', encoding='utf-8') as f:
            f.write('[a](target.md#nothing)\n')
        self.assertEqual(check_links.main([page]), 1)


if __name__ == '__main__':
    unittest.main(verbosity=2)
