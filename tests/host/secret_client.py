#!/usr/bin/python3
"""A client of the Secret Service for the tests, on Python's secretstorage.

    secret_client.py ALGORITHM COMMAND [ARG...] [NAME=VALUE...]

ALGORITHM is "plain" or "dh" (the session the secrets travel in). Secrets
are read from standard input, never taken as arguments. Every command
prints one line per result; a refusal by the service prints "error NAME", and its message on standard
error.

    store LABEL NAME=VALUE...    a new item (replacing one of the same attributes)
    create LABEL NAME=VALUE...   the same as a client that does not look whether
                                 the database is locked: the item's path, or the
                                 prompt's outcome and then the item's path
    lock                         locks the default collection
    lookup NAME=VALUE...         the secret of each item found
    search NAME=VALUE...         "label<TAB>name=value,..." of each item found
    relabel LABEL NAME=VALUE...  the label of each item found
    setsecret NAME=VALUE...      the secret of each item found
    delete NAME=VALUE...         each item found
    locked NAME=VALUE...         "locked" or "unlocked" for each item found,
                                 then what asking for its secret answers
    unlock NAME=VALUE...         "dismissed" or "unlocked" for each item found
"""
import sys

import secretstorage
from jeepney.wrappers import DBusErrorResponse
from secretstorage.defines import SS_PATH, SS_PREFIX
from secretstorage.dhcrypto import Session
from secretstorage.util import DBusAddressWrapper, exec_prompt, format_secret, open_session

SERVICE_IFACE = SS_PREFIX + "Service"


def session_of(connection, algorithm):
    if algorithm == "dh":
        session = open_session(connection)
        assert session.encrypted, "the service did not agree on a key"
        return session
    service = DBusAddressWrapper(SS_PATH, SERVICE_IFACE, connection)
    session = Session()
    _output, path = service.call("OpenSession", "sv", "plain", ("s", ""))
    session.encrypted = False
    session.object_path = path
    return session


def items_of(connection, session, attributes):
    unlocked, locked = DBusAddressWrapper(SS_PATH, SERVICE_IFACE, connection).call(
        "SearchItems", "a{ss}", attributes)
    return [secretstorage.Item(connection, path, session) for path in unlocked + locked]


def main(argv):
    algorithm, command, args = argv[1], argv[2], argv[3:]
    label = args.pop(0) if command in ("store", "create", "relabel") else None
    attributes = dict(arg.split("=", 1) for arg in args)
    connection = secretstorage.dbus_init()
    try:
        session = session_of(connection, algorithm)
        if command == "store":
            collection = secretstorage.Collection(connection, session=session)
            secret = sys.stdin.buffer.readline().rstrip(b"\n")
            item = collection.create_item(label, attributes, secret, replace=True)
            print(item.item_path)
            return 0
        if command == "create":
            collection = secretstorage.Collection(connection, session=session)
            secret = format_secret(session, sys.stdin.buffer.readline().rstrip(b"\n"), "text/plain")
            properties = {SS_PREFIX + "Item.Label": ("s", label),
                          SS_PREFIX + "Item.Attributes": ("a{ss}", attributes)}
            path, prompt = collection._collection.call(
                "CreateItem", "a{sv}(oayays)b", properties, secret, True)
            if prompt != "/":
                dismissed, (_signature, path) = exec_prompt(connection, prompt)
                print("dismissed" if dismissed else "prompted")
            print(path)
            return 0
        if command == "lock":
            secretstorage.Collection(connection, session=session).lock()
            print("ok")
            return 0
        for item in items_of(connection, session, attributes):
            if command == "lookup":
                print(item.get_secret().decode())
            elif command == "search":
                pairs = ",".join("%s=%s" % pair for pair in sorted(item.get_attributes().items()))
                print("%s\t%s" % (item.get_label(), pairs))
            elif command == "relabel":
                item._item.set_property("Label", "s", label)
                print("ok")
            elif command == "setsecret":
                item.set_secret(sys.stdin.buffer.readline().rstrip(b"\n"))
                print("ok")
            elif command == "delete":
                item._item.call("Delete", "")
                print("ok")
            elif command == "locked":
                print("locked" if item.is_locked() else "unlocked")
                # Asked as a client that ignores Locked would ask.
                reply = item._item.call("GetSecret", "o", session.object_path)
                print("secret %d bytes" % len(reply[0][2]))
            elif command == "unlock":
                print("dismissed" if item.unlock() else "unlocked")
    except DBusErrorResponse as error:
        print("error " + error.name)
        print(" ".join(str(part) for part in error.data), file=sys.stderr)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
