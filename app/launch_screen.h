// The screen the root shows while it starts: a plain page with the square brand icon, 72 x 72,
// in its centre.
#pragma once

class QWidget;

// Made as a child of `parent`, so that it finds its canvas at once.
QWidget *makeLaunchScreen(QWidget *parent);
