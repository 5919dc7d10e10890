"""How the recorded runs of the Linux suite compare under Wine, by test name.

Every run compares exactly (stdout, stderr, exit status and every file in
the test's folders) unless a rule below says otherwise; each rule says why.
The first rule whose pattern matches the test's name applies.
"""

import fnmatch

from compare import SKIP, TEXT, replaced

RULES = [
    ("Vorkel.*", dict(stdout=TEXT, stderr=TEXT,
        why="vorkel writes its recurrence and messages as text through the C run time, which ends lines "
            "with CR LF on Windows, as it does in MakeFilter's logs")),
    ("SigplugProgram.CodesAreExplainedAndResultsWarnedAbout", dict(files={"filt*.txt": TEXT},
        why="MakeFilter writes its logs as text files")),
    ("Demo.DoesTheWholeJobInItsOwnFolder", dict(files={"filt*.txt": TEXT, "spectra.txt": TEXT},
        why="MakeFilter's logs and WriteForM's table are text files")),
    ("SigplugProgram.ErrorsNameTheirSourceAndLineAndStopTheRun", dict(
        stderr=replaced({b"cannot read .: Is a directory": b"cannot open .: Permission denied"}),
        why="a folder cannot be opened as a file on Windows, so the message comes one step earlier, "
            "in the system's words")),
    ("SigplugProgram.PluginOptionChoosesTheLibrary", dict(stderr=SKIP,
        why="a plug-in that cannot be loaded is described by the system loader in its own words; the test "
            "asserts only the runner's part of the message")),
]


def rules_for(test):
    for pattern, rules in RULES:
        if fnmatch.fnmatchcase(test, pattern):
            return rules
    return {}
