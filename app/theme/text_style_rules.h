// The few texts drawn at a weight or a size of their own, beside the typography's styles
// (applyTextStyle in theme.h): more rules of the same application style sheet, read from the
// widget's properties, so they too follow every change of theme and text size and no font is
// ever written into a widget.
#pragma once

class QWidget;

// A weight (100 to 900) over the weight of the widget's style.
void applyTextWeight(QWidget *widget, int weight);
// A size of its own (logical pixels before the text scale, 10 to 40) at the given weight.
void applyTextSize(QWidget *widget, int size, int weight);
