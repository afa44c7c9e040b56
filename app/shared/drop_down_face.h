// A drop-down narrower than its chosen entry (a value of the server's that it does not offer,
// beside lists of its own width) shows that entry's beginning on its face, ending with "…" as
// every cut line of the program does: Qt's drop-down only clips it at its edge.
#pragma once

// Installs the rule for the whole program; the root calls it once, further calls do nothing.
void installDropDownFace();
