"""The host boundary seen from Python: the value records, and loading the
stand-in host library and the plug-in the way the worksheet host's loader
does (map the host library globally, map the plug-in, run its entry point
with the attach notification)."""

import ctypes
import os
from pathlib import Path

# Kinds of result and argument records.
SCALAR = 1
ARRAY = 2
FILE_NAME = 13

MAX_ARGUMENTS = 10

PROCESS_DETACH = 0
PROCESS_ATTACH = 1

HOST_LIBRARY = "libmcaduser.so"
PLUGIN_LIBRARY = "libsigplug.so"
# What the modules declare of their functions beyond the registration
# (plugin/catalogue.cmake): the docstrings' words.
CATALOGUE_FILE = "sigplug_catalogue.json"
LIB_DIR_VARIABLE = "SIGPLUG_LIB_DIR"


class ComplexScalar(ctypes.Structure):
    _fields_ = [("real", ctypes.c_double), ("imag", ctypes.c_double)]


class ComplexArray(ctypes.Structure):
    # Column tables as plain addresses: element (r, c) is column c's entry r.
    _fields_ = [
        ("rows", ctypes.c_int32),
        ("cols", ctypes.c_int32),
        ("realColumns", ctypes.c_void_p),
        ("imagColumns", ctypes.c_void_p),
    ]


class HostString(ctypes.Structure):
    _fields_ = [("text", ctypes.c_char_p)]


class FunctionInfo(ctypes.Structure):
    _fields_ = [
        ("name", ctypes.c_char_p),
        ("parameters", ctypes.c_char_p),
        ("description", ctypes.c_char_p),
        ("entry", ctypes.c_void_p),
        ("resultKind", ctypes.c_int32),
        ("argCount", ctypes.c_int32),
        ("argKinds", ctypes.c_int32 * MAX_ARGUMENTS),
    ]


class CallNote(ctypes.Structure):
    """What the plug-in says of its last call beyond the code
    (host/testing_hooks.h): the words after an error's message, or a
    warning and a hint at NaN or infinite values after success; the file an
    error concerns and the system's reason."""

    _fields_ = [
        ("explanation", ctypes.c_char_p),
        ("warning", ctypes.c_char_p),
        ("hint", ctypes.c_char_p),
        ("fileName", ctypes.c_char_p),
        ("systemError", ctypes.c_int32),
    ]


class Registration:
    """One registered user function, copied out of the host's store."""

    __slots__ = ("name", "parameters", "description", "entry", "result_kind", "arg_kinds")

    def __init__(self, info):
        self.name = info.name.decode("latin-1")
        self.parameters = info.parameters.decode("latin-1")
        self.description = info.description.decode("latin-1")
        self.entry = info.entry
        self.result_kind = info.resultKind
        count = info.argCount
        if not 0 <= count <= MAX_ARGUMENTS:
            raise ImportError(f"sigplug: {self.name} registers {count} arguments")
        self.arg_kinds = tuple(info.argKinds[k] for k in range(count))


def find_library_dir():
    """The package's own folder, where the build puts the libraries, or the
    folder $SIGPLUG_LIB_DIR names (a developer's build), made absolute now so
    that a later change of the working directory cannot move it."""
    setting = os.environ.get(LIB_DIR_VARIABLE)
    folder = Path(os.path.abspath(setting)) if setting else Path(__file__).resolve().parent
    if all((folder / name).is_file() for name in (HOST_LIBRARY, PLUGIN_LIBRARY, CATALOGUE_FILE)):
        return folder
    if setting:
        where = f"{folder}, the folder {LIB_DIR_VARIABLE} names"
    else:
        where = (f"the package folder {folder}; install the package with pip, which builds them, "
                 f"or set {LIB_DIR_VARIABLE} to the lib folder of a build")
    raise ImportError(f"sigplug: {HOST_LIBRARY}, {PLUGIN_LIBRARY} and {CATALOGUE_FILE} not found in {where}")


class Host:
    """The loaded host library and plug-in, and the host's own operations."""

    def __init__(self, lib_dir):
        self.lib_dir = lib_dir
        # The plug-in resolves the host operations against this instance.
        self.host = ctypes.CDLL(str(lib_dir / HOST_LIBRARY), mode=ctypes.RTLD_GLOBAL)
        self.plugin = ctypes.CDLL(str(lib_dir / PLUGIN_LIBRARY))

        h = self.host
        h.standinFunctionCount.restype = ctypes.c_int32
        h.standinFunctionCount.argtypes = []
        h.standinFunctionAt.restype = ctypes.POINTER(FunctionInfo)
        h.standinFunctionAt.argtypes = [ctypes.c_int32]
        h.standinErrorMessage.restype = ctypes.c_char_p
        h.standinErrorMessage.argtypes = [ctypes.c_uint32]
        h.standinReleaseArray.restype = None
        h.standinReleaseArray.argtypes = [ctypes.POINTER(ComplexArray)]
        h.standinLiveArrays.restype = ctypes.c_int64
        h.standinLiveArrays.argtypes = []
        h.standinEmptyRequests.restype = ctypes.c_int64
        h.standinEmptyRequests.argtypes = [ctypes.POINTER(ctypes.c_int32), ctypes.POINTER(ctypes.c_int32)]
        self.release_array = h.standinReleaseArray
        self.live_arrays = h.standinLiveArrays

        self._entry_point = self.plugin.libraryEntryPoint
        self._entry_point.restype = ctypes.c_int32
        self._entry_point.argtypes = [ctypes.c_void_p, ctypes.c_uint32, ctypes.c_void_p]
        self.module = ctypes.c_void_p(self.plugin._handle)
        # The note lives at one address for the plug-in's lifetime; a
        # plug-in without one explains nothing beyond its codes.
        try:
            note = self.plugin.sigplugCallNote
        except AttributeError:
            self.note = None
        else:
            note.restype = ctypes.POINTER(CallNote)
            note.argtypes = []
            self.note = note().contents
        # The libraries stay loaded for the life of the process, and a loader
        # attaches a plug-in once: an import after an earlier one (a reload,
        # or the module removed from sys.modules) finds its registrations.
        self.attached = h.standinFunctionCount() == 0
        if self.attached and self._entry_point(self.module, PROCESS_ATTACH, None) == 0:
            raise ImportError(f"sigplug: plug-in {lib_dir / PLUGIN_LIBRARY} refused to load")

    def detach(self):
        """The detach notification, from the instance that attached."""
        if self.attached:
            self.attached = False
            self._entry_point(self.module, PROCESS_DETACH, None)

    def registrations(self):
        count = self.host.standinFunctionCount()
        return [Registration(self.host.standinFunctionAt(k).contents) for k in range(count)]

    def empty_requests(self):
        """(count, rows, cols): how many result requests the host has refused
        for asking for no rows or no columns, and the last one's shape."""
        rows, cols = ctypes.c_int32(), ctypes.c_int32()
        count = self.host.standinEmptyRequests(ctypes.byref(rows), ctypes.byref(cols))
        return count, rows.value, cols.value

    def error_message(self, code):
        text = self.host.standinErrorMessage(code)
        return text.decode("latin-1") if text is not None else None
