// A scroll area that holds a page's, a panel's or a dialog's content: Tab goes through the
// content's controls and the area follows the focus, so the area itself is no stop of Tab (a
// screen reader could not name it).
#pragma once

class QAbstractScrollArea;
class QScrollArea;
class QWidget;

// Frameless, the content resized to the area's width; `content` may be given later.
QScrollArea *contentScrollArea(QWidget *content = nullptr);
// The same rule for an area made elsewhere (a subclass, a member built in an initialiser list).
void scrollOnlyToControls(QAbstractScrollArea *area);
