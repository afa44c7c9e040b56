#!/usr/bin/env python3
# Presses, over the accessibility bus, the control named argv[2] of the program named argv[1],
# as a screen reader does: found by walking down from the desktop, pressed through its first
# action. Prints the roles and actions it met; exits 1 when the control is not found.
import sys

import pyatspi

program, wanted = sys.argv[1], sys.argv[2]
desktop = pyatspi.Registry.getDesktop(0)
apps = [desktop.getChildAtIndex(i) for i in range(desktop.childCount)]
app = next((a for a in apps if a is not None and a.name == program), None)
if app is None:
    print("no program", program, [a.name for a in apps if a is not None])
    sys.exit(1)


def find(node, depth=0):
    if node is None or depth > 60:
        return None
    if node.name == wanted and node.getRoleName() in ("radio button", "check box", "push button", "toggle button"):
        return node
    for child in node:
        found = find(child, depth + 1)
        if found is not None:
            return found
    return None


control = find(app)
if control is None:
    print("no control", wanted)
    sys.exit(1)
action = control.queryAction()
print("role", control.getRoleName(), "actions", [action.getName(i) for i in range(action.nActions)])
action.doAction(0)
print("pressed", wanted)
