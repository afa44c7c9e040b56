// The screens the root shows: the launch screen, and stand-ins for the sign-in screens, the
// forced password reset and the signed-in shell until those are wired in.
#pragma once

class AppState;
class QWidget;

// Each is made as a child of `parent`, so that it finds its texts and canvas at once, and sets
// its texts again on QEvent::LanguageChange.

// A plain page with the square brand icon, 72 x 72, in its centre.
QWidget *makeLaunchScreen(QWidget *parent);
QWidget *makeSignInPlaceholder(AppState *state, QWidget *parent);
QWidget *makeForcedPasswordResetPlaceholder(AppState *state, QWidget *parent);
QWidget *makeShellPlaceholder(AppState *state, QWidget *parent);
