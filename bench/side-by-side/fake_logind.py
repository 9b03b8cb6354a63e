#!/usr/bin/python3
# Owns the name org.freedesktop.login1 on the bus DBUS_SYSTEM_BUS_ADDRESS names, as logind
# does on a desktop, and does nothing else (needs python3-dbus and python3-gi).
import dbus
import dbus.mainloop.glib
import dbus.service
from gi.repository import GLib

dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
name = dbus.service.BusName("org.freedesktop.login1", dbus.SystemBus())
print("owned", flush=True)
GLib.MainLoop().run()
