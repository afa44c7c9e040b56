// The kit's rules for every drop-down of the program, each watching one drop-down from the
// moment it is polished:
// - Space on an entry of the open list chooses it, as Return does and as Space presses every
//   other control: Qt's list only selects the entry and leaves the list open.
// - A drop-down narrower than its chosen entry (a value of the server's that it does not offer,
//   beside lists of its own width) shows that entry's beginning on its face, ending with "…" as
//   every cut line of the program does: Qt's drop-down only clips it at its edge.
#pragma once

// Installs the rules for the whole program; the root calls it once, further calls do nothing.
void installDropDownRules();
