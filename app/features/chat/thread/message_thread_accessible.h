// What screen readers and other accessibility clients see of the painted message thread: a list
// whose children are its day pills, messages and albums, read by name (sender, text or
// attachment, time, delivery), placed where they are painted and focused with the keyboard; a
// message's default action opens its actions as a long press does.
#pragma once

// Installs the interface's factory; calling it again changes nothing.
void installMessageThreadAccessibility();
