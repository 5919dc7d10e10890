"""sigplug's user functions from Python, called through the stand-in host
exactly as a worksheet calls them.

Every registered function is a function of this module under its registered
name, taking numbers, numpy arrays (or sequences) and file names, returning a
float or a new numpy array, and raising a SigplugError subclass when it
returns an error code. Calls are serialised, so any thread may call.

The libraries are the package's own, built with it; $SIGPLUG_LIB_DIR names
another folder that holds them (a developer's build).
"""

import atexit as _atexit

from . import _functions, _host
from ._errors import SigplugError, SigplugMemoryError, SigplugOSError, SigplugValueError

try:
    from ._version import __version__  # written by the build, from the project's version
except ImportError:  # the source tree, not built
    __version__ = "0+unknown"

_library = _host.Host(_host.find_library_dir())
_bound = _functions.bind_all(_library)


def functions():
    """Names of the registered functions, in registration order."""
    return list(_bound)


def _detach(library, lock=_functions.call_lock):
    with lock:
        library.detach()


# This import's own instance: a reload puts another in the module's place.
_atexit.register(_detach, _library)


# A reload finds the functions of the import before it in their places.
_hidden = sorted(name for name in set(_bound) & set(globals()) if not hasattr(globals()[name], "_registration"))
if _hidden:
    raise ImportError(f"sigplug: registered functions would hide names of the module: {', '.join(_hidden)}")
globals().update(_bound)

__all__ = ["SigplugError", "SigplugOSError", "SigplugMemoryError", "SigplugValueError", "functions", *_bound]
