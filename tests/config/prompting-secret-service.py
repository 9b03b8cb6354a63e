#!/usr/bin/python3
"""A Secret Service with no keyring yet, as on a new user's desktop: storing the first secret
makes it ask the user to create the default keyring. The user's answer comes after a delay.

    prompting-secret-service.py READY_FILE DELAY_SECONDS accept|dismiss

Writes READY_FILE once it owns org.freedesktop.secrets on the session bus. Only the calls
libsecret makes to look up and store one secret over a "plain" session are answered.
"""
import sys

import dbus
import dbus.service
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib

SECRET = "org.freedesktop.Secret"
SERVICE_PATH = "/org/freedesktop/secrets"
COLLECTION_PATH = SERVICE_PATH + "/collection/login"
DEFAULT_ALIAS_PATH = SERVICE_PATH + "/aliases/default"
PROMPT_PATH = SERVICE_PATH + "/prompt/create"
SESSION_PATH = SERVICE_PATH + "/session/plain"
NO_OBJECT = dbus.ObjectPath("/")


class PropertiesObject(dbus.service.Object):
    """An object whose properties libsecret's proxies read through GetAll."""

    interface = ""

    def properties(self):
        return {}

    @dbus.service.method(dbus.PROPERTIES_IFACE, in_signature="ss", out_signature="v")
    def Get(self, interface, name):
        return self.properties()[name]

    @dbus.service.method(dbus.PROPERTIES_IFACE, in_signature="s", out_signature="a{sv}")
    def GetAll(self, interface):
        return self.properties() if interface == self.interface else {}


class Collection(PropertiesObject):
    interface = SECRET + ".Collection"
    SUPPORTS_MULTIPLE_OBJECT_PATHS = True

    def __init__(self, bus):
        super().__init__(bus, COLLECTION_PATH)
        # libsecret stores into the default keyring through its alias path.
        self.add_to_connection(bus, DEFAULT_ALIAS_PATH)
        self.items = []

    def properties(self):
        return {
            "Items": dbus.Array(self.items, signature="o"),
            "Label": "Login",
            "Locked": False,
            "Created": dbus.UInt64(0),
            "Modified": dbus.UInt64(0),
        }

    @dbus.service.method(interface, in_signature="a{sv}(oayays)b", out_signature="oo")
    def CreateItem(self, properties, secret, replace):
        item = dbus.ObjectPath(COLLECTION_PATH + "/1")
        self.items = [item]
        return item, NO_OBJECT


class Prompt(dbus.service.Object):
    def __init__(self, bus, delay, accept, on_accept):
        super().__init__(bus, PROMPT_PATH)
        self.delay = delay
        self.accept = accept
        self.on_accept = on_accept

    @dbus.service.method(SECRET + ".Prompt", in_signature="s")
    def Prompt(self, window_id):
        GLib.timeout_add(int(self.delay * 1000), self.answer)

    @dbus.service.method(SECRET + ".Prompt")
    def Dismiss(self):
        self.dismissed()

    def answer(self):
        if self.accept:
            self.on_accept()
            self.Completed(False, dbus.ObjectPath(COLLECTION_PATH, variant_level=1))
        else:
            self.dismissed()
        return False

    def dismissed(self):
        self.Completed(True, dbus.ObjectPath(NO_OBJECT, variant_level=1))

    @dbus.service.signal(SECRET + ".Prompt", signature="bv")
    def Completed(self, dismissed, result):
        pass


class Service(PropertiesObject):
    interface = SECRET + ".Service"

    def __init__(self, bus, delay, accept):
        super().__init__(bus, SERVICE_PATH)
        self.bus = bus
        self.collection = None
        self.prompt = Prompt(bus, delay, accept, self.create_collection)

    def create_collection(self):
        self.collection = Collection(self.bus)

    def collections(self):
        return [dbus.ObjectPath(COLLECTION_PATH)] if self.collection else []

    def properties(self):
        return {"Collections": dbus.Array(self.collections(), signature="o")}

    @dbus.service.method(interface, in_signature="sv", out_signature="vo")
    def OpenSession(self, algorithm, parameters):
        if algorithm != "plain":
            raise dbus.exceptions.DBusException(
                "only plain", name="org.freedesktop.DBus.Error.NotSupported")
        return dbus.String("", variant_level=1), dbus.ObjectPath(SESSION_PATH)

    @dbus.service.method(interface, in_signature="a{ss}", out_signature="aoao")
    def SearchItems(self, attributes):
        items = self.collection.items if self.collection else []
        return dbus.Array(items, signature="o"), dbus.Array([], signature="o")

    @dbus.service.method(interface, in_signature="s", out_signature="o")
    def ReadAlias(self, name):
        return dbus.ObjectPath(COLLECTION_PATH) if self.collection else NO_OBJECT

    @dbus.service.method(interface, in_signature="a{sv}s", out_signature="oo")
    def CreateCollection(self, properties, alias):
        return NO_OBJECT, dbus.ObjectPath(PROMPT_PATH)

    @dbus.service.method(interface, in_signature="ao", out_signature="aoo")
    def Unlock(self, objects):
        return dbus.Array(objects, signature="o"), NO_OBJECT


def main():
    ready_file, delay, answer = sys.argv[1], float(sys.argv[2]), sys.argv[3]
    DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    name = dbus.service.BusName("org.freedesktop.secrets", bus)
    service = Service(bus, delay, answer == "accept")
    open(ready_file, "w").close()
    GLib.MainLoop().run()


if __name__ == "__main__":
    main()
