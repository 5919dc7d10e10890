"""Error codes of the user functions as Python exceptions."""

# Codes whose failures concern a file: opening it (1) or reading it (4).
FILE_CODES = (1, 4)
INSUFFICIENT_MEMORY = 2


class SigplugError(Exception):
    """A user function returned a nonzero code; the text is the registered
    message of that code."""

    __module__ = "sigplug"

    def __init__(self, code, function, message, filename=None):
        super().__init__(message)
        self.code = code
        self.function = function
        self.message = message
        if filename is not None:
            self.filename = filename

    def __str__(self):
        return self.message

    def __reduce__(self):
        return (type(self), (self.code, self.function, self.message, getattr(self, "filename", None)))


class SigplugOSError(SigplugError, OSError):
    """Codes 1 and 4; filename is the file-name argument of the call."""

    __module__ = "sigplug"

    def __init__(self, code, function, message, filename=None):
        SigplugError.__init__(self, code, function, message)
        self.strerror = message
        self.filename = filename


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
