"""The examples of docs/python.md and of the README print what the text
after each shows."""

import re
import subprocess
import sys
import tempfile
import unittest

from workbench_runs import REPOSITORY

# A Python block, then (with prose between, but no other block) the text it prints.
EXAMPLE = re.compile(r"```python\n(.*?)```\n[^`]*?```text\n(.*?)```", re.S)


class DocsExamples(unittest.TestCase):
    def test_examples_print_what_the_docs_show(self):
        for doc in ("docs/python.md", "README.md"):
            examples = EXAMPLE.findall((REPOSITORY / doc).read_text())
            self.assertTrue(examples, f"no example in {doc}")
            for number, (code, shown) in enumerate(examples, 1):
                with self.subTest(doc=doc, example=number), tempfile.TemporaryDirectory() as tmp:
                    done = subprocess.run([sys.executable, "-c", code], cwd=tmp, capture_output=True, text=True)
                    self.assertEqual(done.returncode, 0, done.stderr)
                    self.assertEqual(done.stdout, shown)


if __name__ == "__main__":
    unittest.main()
