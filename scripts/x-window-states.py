#!/usr/bin/env python3
"""Keeps the ICCCM WM_STATE of the top-level windows on an X server that has no window
manager, as one would: once a window is mapped, Normal (or Iconic, when its hints ask to
start so), and Withdrawn once it is unmapped.

Wine waits for that property before it hides a window it treats as managed (every window
that was ever activated), and gives up only after 2 s; on a bare Xvfb every such window
would cost 2 s to close. Nothing else of a window manager is done: windows are not
reparented, placed, decorated, stacked or focused, so the screen stays as Wine draws it.

    x-window-states.py READY_FILE

The file is created once the program watches the screen; it runs until killed. It talks
to libX11 through ctypes, so that it needs nothing built.
"""
import ctypes
import sys

MAP_NOTIFY, UNMAP_NOTIFY = 19, 18
SUBSTRUCTURE_NOTIFY_MASK = 1 << 19
WITHDRAWN_STATE, NORMAL_STATE, ICONIC_STATE = 0, 1, 3
STATE_HINT = 1 << 1
PROP_MODE_REPLACE = 0


class MapOrUnmapEvent(ctypes.Structure):
    # XMapEvent and XUnmapEvent share this layout; the last field is override_redirect
    # in the one and from_configure in the other.
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong),
                ("send_event", ctypes.c_int), ("display", ctypes.c_void_p),
                ("event", ctypes.c_ulong), ("window", ctypes.c_ulong),
                ("flag", ctypes.c_int)]


class XWMHints(ctypes.Structure):
    _fields_ = [("flags", ctypes.c_long), ("input", ctypes.c_int),
                ("initial_state", ctypes.c_int)]  # the fields after these are not read


class XEvent(ctypes.Union):
    _fields_ = [("any", MapOrUnmapEvent), ("pad", ctypes.c_long * 24)]


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    x = ctypes.CDLL("libX11.so.6")
    x.XOpenDisplay.restype = ctypes.c_void_p
    x.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x.XDefaultRootWindow.restype = ctypes.c_ulong
    x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
    x.XInternAtom.restype = ctypes.c_ulong
    x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x.XSelectInput.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_long]
    x.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
    x.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.POINTER(XEvent)]
    x.XChangeProperty.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong,
                                  ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                                  ctypes.c_void_p, ctypes.c_int]
    x.XFlush.argtypes = [ctypes.c_void_p]
    x.XGetWMHints.restype = ctypes.POINTER(XWMHints)
    x.XGetWMHints.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
    x.XFree.argtypes = [ctypes.c_void_p]

    def mapped_state(window):
        hints = x.XGetWMHints(display, window)
        if not hints:
            return NORMAL_STATE
        iconic = hints.contents.flags & STATE_HINT and hints.contents.initial_state == ICONIC_STATE
        x.XFree(hints)
        return ICONIC_STATE if iconic else NORMAL_STATE

    display = x.XOpenDisplay(None)
    if not display:
        sys.exit("x-window-states: cannot open the display")
    # A window may be gone before its state is written: that error is no concern here,
    # and Xlib's default handler would end the program.
    error_handler = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)(
        lambda display, error: 0)
    x.XSetErrorHandler(error_handler)
    wm_state = x.XInternAtom(display, b"WM_STATE", 0)
    x.XSelectInput(display, x.XDefaultRootWindow(display), SUBSTRUCTURE_NOTIFY_MASK)
    x.XSync(display, 0)
    open(sys.argv[1], "w").close()

    event = XEvent()
    state = (ctypes.c_long * 2)()  # the state and the icon window (none)
    while True:
        x.XNextEvent(display, ctypes.byref(event))
        e = event.any
        if e.type == MAP_NOTIFY and not e.flag:  # override-redirect windows have no state
            state[0] = mapped_state(e.window)
        elif e.type == UNMAP_NOTIFY:
            state[0] = WITHDRAWN_STATE
        else:
            continue
        x.XChangeProperty(display, e.window, wm_state, wm_state, 32, PROP_MODE_REPLACE,
                          state, 2)
        x.XFlush(display)


if __name__ == "__main__":
    main()
