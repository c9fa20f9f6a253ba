# SPDX-License-Identifier: MIT
"""What the documents hold of each other and of the sources: every link of
a document leads to a file of the sources and a heading there, and the
tests' guide names every helper module of tests/support.

Usage: documents_test.py
"""

import os
import re
import sys
import unittest

from sources import source_files, source_text


def slug(heading):
    """A heading's anchor, as the forges make it: lower case, blanks as
    hyphens, no punctuation but hyphens and underscores."""
    return re.sub(r"[^\w\- ]", "", heading.lower()).replace(" ", "-")


class DocumentsTest(unittest.TestCase):
    def test_every_link_of_a_document_leads_to_a_file_and_heading_there(self):
        # The documents link to each other and to the code, whose comments
        # hold the reasons: a file or heading that moved breaks a link.
        files = source_files()
        for document in (name for name in files if name.endswith(".md")):
            text = source_text(document)
            for target in re.findall(r"\]\(([^)\s]+)\)", text):
                if re.match(r"[a-z]+:", target):
                    continue
                with self.subTest(document=document, link=target):
                    path, _, heading = target.partition("#")
                    linked = os.path.normpath(os.path.join(os.path.dirname(document), path)) if path else document
                    self.assertTrue(linked in files, f"{linked} is no file of the sources")
                    if heading:
                        self.assertIn(heading, [slug(line) for line in
                                                re.findall(r"^#+ (.*)$", source_text(linked), re.MULTILINE)])

    def test_the_tests_guide_names_every_helper_module(self):
        # Its table of tests/support, one row a module, as the folder holds them.
        rows = re.findall(r"^\| `(\w+)` \|", source_text("tests", "README.md"), re.MULTILINE)
        modules = sorted(name.removeprefix("tests/support/").removesuffix(".py") for name in source_files()
                         if re.fullmatch(r"tests/support/\w+\.py", name))
        self.assertEqual(sorted(rows), modules)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
