#!/usr/bin/env python3
"""Holds a passive grab of Alt+L on the root window until killed (another
program that already owns the combination)."""
import ctypes
import signal
import sys
import time

x = ctypes.CDLL("libX11.so.6")
x.XOpenDisplay.restype = ctypes.c_void_p
x.XDefaultRootWindow.restype = ctypes.c_ulong
x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
x.XStringToKeysym.restype = ctypes.c_ulong
x.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
x.XGrabKey.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_uint, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_int]
x.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
dpy = x.XOpenDisplay(None)
if not dpy:
    sys.exit("no display")
code = x.XKeysymToKeycode(dpy, x.XStringToKeysym(b"l"))
x.XGrabKey(dpy, code, 8, x.XDefaultRootWindow(dpy), 0, 1, 1)  # Mod1Mask
x.XSync(dpy, 0)
print("grabbed", flush=True)
signal.signal(signal.SIGTERM, lambda *_: sys.exit(0))
while True:
    time.sleep(1)
