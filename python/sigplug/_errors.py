"""Error codes of the user functions as Python exceptions."""

import os

# Codes whose failures concern a file: opening it (1) or reading it (4).
ERROR_OPENING_FILE = 1
ERROR_READING_FILE = 4
FILE_CODES = (ERROR_OPENING_FILE, ERROR_READING_FILE)
INSUFFICIENT_MEMORY = 2


def _quoted(filename):
    text = os.fsdecode(filename)
    for plain, escaped in (("\\", "\\\\"), ('"', '\\"'), ("\n", "\\n"), ("\t", "\\t")):
        text = text.replace(plain, escaped)
    return f'"{text}"'


class SigplugError(Exception):
    """A user function returned a nonzero code. The text is the registered
    message of that code, then what the code meant in this call, as the
    sheet runner shows it after the message: 'wrong array size: dX = 0; the
    spacing dX must be positive and finite'. explanation holds those words,
    their separator first ('' when the message says all there is)."""

    __module__ = "sigplug"

    def __init__(self, code, function, message, filename=None, explanation=""):
        super().__init__(message)
        self.code = code
        self.function = function
        self.message = message
        self.explanation = explanation
        if filename is not None:
            self.filename = filename

    def __str__(self):
        return self.message + self.explanation

    def __reduce__(self):
        return (type(self), (self.code, self.function, self.message, getattr(self, "filename", None),
                             self.explanation))


class SigplugOSError(SigplugError, OSError):
    """Codes 1 and 4; filename is the file the error concerns (the call's
    file name, or one the function derived from it, such as Decimate's
    temporary), errno and strerror the system's reason where it gave one
    (else None and the registered message). The text is the registered
    message, the file and the reason: 'error opening file "nope.wav": No
    such file or directory'."""

    __module__ = "sigplug"

    def __init__(self, code, function, message, filename=None, errno=None, explanation=""):
        SigplugError.__init__(self, code, function, message, explanation=explanation)
        self.errno = errno
        self.strerror = os.strerror(errno) if errno else message
        self.filename = filename

    def __str__(self):
        if self.explanation:
            return self.message + self.explanation
        text = self.message
        if self.filename is not None:
            text += " " + _quoted(self.filename)
        if self.errno:
            text += ": " + self.strerror
        return text

    def __reduce__(self):
        return (type(self), (self.code, self.function, self.message, self.filename, self.errno, self.explanation))


class SigplugMemoryError(SigplugError, MemoryError):
    """Code 2."""

    __module__ = "sigplug"


class SigplugValueError(SigplugError, ValueError):
    """Every other code: an argument the function refuses."""

    __module__ = "sigplug"


def error_class(code):
    if code in FILE_CODES:
        return SigplugOSError
    if code == INSUFFICIENT_MEMORY:
        return SigplugMemoryError
    return SigplugValueError
