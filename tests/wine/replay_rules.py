"""How the recorded runs of the Linux suite compare under Wine, by test name.

Every run compares exactly (stdout, stderr, exit status and every file in
the test's folders) unless a rule below says otherwise; each rule says why.
The first rule whose pattern matches the test's name applies.
"""

import fnmatch

from compare import SKIP, TEXT, numbers, replaced, text_numbers

RULES = [
    ("Vorkel.WarnsWhereTheDesignerReadsWhatWasSurelyNotMeant", dict(stdout=text_numbers(1e-15), stderr=TEXT,
        why="vorkel's text ends lines with CR LF on Windows; a zero placed at half the sample rate has sin(pi) "
            "as its imaginary part, 1.22465e-16 with glibc and 1.22461e-16 with the x87 fsin of Windows, "
            "within 1e-15 of the coefficients' scale; and the C run times print a NaN gain with and without "
            "its sign")),
    ("Vorkel.*", dict(stdout=TEXT, stderr=TEXT,
        why="vorkel writes its recurrence and messages as text through the C run time, which ends lines "
            "with CR LF on Windows, as it does in MakeFilter's logs")),
    ("SigplugProgram.CodesAreExplainedAndResultsWarnedAbout", dict(files={"filt*.txt": TEXT},
        why="MakeFilter writes its logs as text files")),
    ("Demo.DoesTheWholeJobInItsOwnFolder", dict(
        stdout=numbers(1e-13),
        files={"filt*.txt": TEXT, "spectra.txt": text_numbers(1e-13), "*.svg": numbers(1e-13)},
        why="the sheet makes its signal with the runner's sin, which comes from each system's mathematical "
            "library and differs in the last bit for some arguments; the spectra carry that as rounding "
            "relative to their peak")),
    ("SigplugProgram.ErrorsNameTheirSourceAndLineAndStopTheRun", dict(
        stderr=replaced({b"cannot read .: Is a directory": b"cannot open .: Permission denied"}),
        why="a folder cannot be opened as a file on Windows, so the message comes one step earlier, "
            "in the system's words")),
    ("SigplugProgram.PluginOptionChoosesTheLibrary", dict(stderr=SKIP,
        why="a plug-in that cannot be loaded is described by the system loader in its own words; the test "
            "asserts only the runner's part of the message")),
    ("Builtins/SheetLanguage.GivesItsWholeOutputAndStatus/ExpSinCos", dict(stdout=numbers(1e-15),
        why="exp and sin of the sheet come from each system's mathematical library: sin(pi) is 1.2246467991473532e-16 "
            "with glibc and 1.2246063538223773e-16 with the x87 fsin of Windows, both within 1e-20 of the result's scale")),
]


def rules_for(test):
    for pattern, rules in RULES:
        if fnmatch.fnmatchcase(test, pattern):
            return rules
    return {}
