"""sigplug's user functions from Python, called through the stand-in host
exactly as a worksheet calls them.

Every registered function is a function of this module under its registered
name, taking numbers, numpy arrays (or sequences) and file names, returning a
float or a new numpy array, and raising a SigplugError subclass when it
returns an error code. Calls are serialised, so any thread may call.

The libraries are looked for in $SIGPLUG_LIB_DIR, else beside the package
(inside it, or in the lib folder of the prefix it is installed in), else in
the project's build/lib.
"""

import atexit as _atexit

from . import _functions, _host
from ._errors import SigplugError, SigplugMemoryError, SigplugOSError, SigplugValueError

__version__ = "1.0"

_library = _host.Host(_host.find_library_dir())
_bound = _functions.bind_all(_library)

for _name in _bound:
    if _name in globals():
        raise ImportError(f"sigplug: registered function {_name} hides a name of the module")
globals().update(_bound)


def functions():
    """Names of the registered functions, in registration order."""
    return list(_bound)


@_atexit.register
def _detach():
    with _functions.call_lock:
        _library.detach()


__all__ = ["SigplugError", "SigplugOSError", "SigplugMemoryError", "SigplugValueError", "functions", *_bound]
del _name
