#!/usr/bin/python3
"""What a screen reader finds of one program on the accessibility bus.

tree PID    the program's first window and the controls in it, as one JSON object
listen      one JSON line for each event a reader follows, from any program,
            after a line "ready" once the listeners are registered; runs until
            it is stopped. A program started after "ready" sends it all.
keys        a reader's keystroke listener, as Orca's: every key of every
            program is handed to it first and goes on to the program after;
            one line "ready" once it listens, then one JSON line a key.
keys KEPT   the same, but the listener keeps the key named KEPT (as a reader
            keeps its own commands): the program never gets it.
"""
import json
import sys

try:
    import pyatspi
except ImportError as error:
    sys.exit("atspi_probe: python3-pyatspi is missing (%s)" % error)

# What a reader hears of a cell that changes, and of the focus moving.
EVENTS = (
    "object:property-change:accessible-description",
    "object:property-change:accessible-name",
    "object:state-changed:focused",
    "object:text-changed",
    "focus:",
)


def application(pid):
    for app in pyatspi.Registry.getDesktop(0):
        if app is not None and app.get_process_id() == pid:
            return app
    return None


def control(accessible):
    seen = {
        "role": accessible.getRoleName(),
        "name": accessible.name,
        "description": accessible.description,
        "focused": accessible.getState().contains(pyatspi.STATE_FOCUSED),
    }
    if accessible.childCount > 0:
        seen["children"] = [control(accessible.getChildAtIndex(i)) for i in range(accessible.childCount)]
    try:
        text = accessible.queryText()
    except NotImplementedError:
        return seen
    seen["text"] = text.getText(0, -1)
    seen["caret"] = text.caretOffset
    seen["selection"] = list(text.getSelection(0)) if text.getNSelections() > 0 else None
    return seen


def tree(pid):
    app = application(pid)
    if app is None or app.childCount == 0:
        sys.exit("atspi_probe: no window of process %d on the accessibility bus" % pid)
    print(json.dumps(control(app.getChildAtIndex(0))))


def listen():
    def report(event):
        try:
            source = event.source
            line = {"type": str(event.type), "pid": source.get_process_id(), "role": source.getRoleName(),
                    "name": source.name}
        except Exception as error:  # the source is gone already
            line = {"type": str(event.type), "error": str(error)}
        print(json.dumps(line), flush=True)

    for kind in EVENTS:
        pyatspi.Registry.registerEventListener(report, kind)
    print("ready", flush=True)
    pyatspi.Registry.start()


def keys(kept=None):
    def seen(event):
        print(json.dumps({"type": event.type, "name": event.event_string, "modifiers": event.modifiers}),
              flush=True)
        return event.event_string == kept  # consumed: the program never gets it

    # Qt hands keys to at-spi only while some event is listened for, as a
    # reader always listens for the focus.
    pyatspi.Registry.registerEventListener(lambda event: None, "object:state-changed:focused")
    pyatspi.Registry.registerKeystrokeListener(
        seen, mask=list(pyatspi.allModifiers()), kind=(pyatspi.KEY_PRESSED_EVENT, pyatspi.KEY_RELEASED_EVENT),
        synchronous=True, preemptive=True)
    print("ready", flush=True)
    pyatspi.Registry.start()


if __name__ == "__main__":
    if len(sys.argv) == 3 and sys.argv[1] == "tree":
        tree(int(sys.argv[2]))
    elif sys.argv[1:] == ["listen"]:
        listen()
    elif sys.argv[1:] == ["keys"]:
        keys()
    elif len(sys.argv) == 3 and sys.argv[1] == "keys":
        keys(sys.argv[2])
    else:
        sys.exit(__doc__)
