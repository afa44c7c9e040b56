// Work that the next frame does not show, held back until that frame is drawn.
#pragma once

#include <functional>

class QWidget;

// Runs `work` once, right after the window that holds `widget` has next drawn itself (a call
// queued behind the window's update, which Qt delivers after ordinary queued calls). Nothing
// runs if `widget` goes first; a window that is never shown never draws, so nothing runs then.
void afterNextFrame(QWidget *widget, std::function<void()> work);
