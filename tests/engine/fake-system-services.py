#!/usr/bin/python3
"""logind and, with "networkmanager", NetworkManager on the system bus DBUS_SYSTEM_BUS_ADDRESS
names: only what Kerbo and Qt's NetworkManager backend read from them.

    fake-system-services.py READY_FILE [networkmanager]

NetworkManager starts disconnected. The test steers both through org.kerbo.Test on
/org/kerbo/Test: SetNetworkState(u) changes NetworkManager's State as NetworkManager would,
Wake() sends logind's PrepareForSleep(false). Writes READY_FILE once the names are owned.
"""
import sys

import dbus
import dbus.service
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib

NM = "org.freedesktop.NetworkManager"
PROPERTIES = "org.freedesktop.DBus.Properties"
DISCONNECTED, CONNECTED_GLOBAL = 20, 70


class NetworkManager(dbus.service.Object):
    def __init__(self, bus):
        super().__init__(bus, "/org/freedesktop/NetworkManager")
        self.state = dbus.UInt32(DISCONNECTED)

    def properties(self):
        connectivity = 4 if self.state == CONNECTED_GLOBAL else 1  # full, none
        return {"State": self.state, "Connectivity": dbus.UInt32(connectivity),
                "PrimaryConnection": dbus.ObjectPath("/"), "Metered": dbus.UInt32(0)}

    @dbus.service.method(PROPERTIES, in_signature="s", out_signature="a{sv}")
    def GetAll(self, interface):
        return self.properties() if interface == NM else {}

    @dbus.service.method(PROPERTIES, in_signature="ss", out_signature="v")
    def Get(self, interface, name):
        return self.properties()[name]

    @dbus.service.signal(PROPERTIES, signature="sa{sv}as")
    def PropertiesChanged(self, interface, changed, invalidated):
        pass

    @dbus.service.signal(NM, signature="u")
    def StateChanged(self, state):
        pass


class Logind(dbus.service.Object):
    def __init__(self, bus):
        super().__init__(bus, "/org/freedesktop/login1")

    @dbus.service.signal("org.freedesktop.login1.Manager", signature="b")
    def PrepareForSleep(self, going_to_sleep):
        pass


class Steering(dbus.service.Object):
    def __init__(self, bus, logind, network):
        super().__init__(bus, "/org/kerbo/Test")
        self.logind, self.network = logind, network

    @dbus.service.method("org.kerbo.Test", in_signature="u")
    def SetNetworkState(self, state):
        self.network.state = dbus.UInt32(state)
        self.network.StateChanged(self.network.state)
        self.network.PropertiesChanged(NM, self.network.properties(), dbus.Array([], "s"))

    @dbus.service.method("org.kerbo.Test")
    def Wake(self):
        self.logind.PrepareForSleep(False)


def main():
    DBusGMainLoop(set_as_default=True)
    bus = dbus.SystemBus()
    names = [dbus.service.BusName("org.freedesktop.login1", bus),
             dbus.service.BusName("org.kerbo.Test", bus)]
    logind, network = Logind(bus), None
    if sys.argv[2:] == ["networkmanager"]:
        network = NetworkManager(bus)
        names.append(dbus.service.BusName(NM, bus))
    steering = Steering(bus, logind, network)
    open(sys.argv[1], "w").close()
    GLib.MainLoop().run()
    del names, steering


if __name__ == "__main__":
    main()
