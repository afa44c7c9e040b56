// Preloaded into the program by the launch benchmark (LD_PRELOAD): prints one line on standard
// output at the first painted frame of the sign-in screen ("frame signin"), of the signed-in
// shell ("frame shell") and of the shell's first list that shows rows ("frame board"). It knows
// the screens by their object names only, so the program carries no code for the benchmark.
#include <QAbstractItemView>
#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <cstdio>

namespace {

bool within(const QWidget *w, const char *screen) {
  for (; w; w = w->parentWidget())
    if (w->objectName() == QLatin1String(screen)) return true;
  return false;
}

class LaunchTrace : public QObject {
 protected:
  bool eventFilter(QObject *watched, QEvent *event) override {
    if (event->type() != QEvent::Paint || !watched->isWidgetType()) return false;
    // Reported once the frame is done, not from inside it.
    QTimer::singleShot(0, this, [this, w = QPointer<QWidget>(static_cast<QWidget *>(watched))] {
      if (w && w->isVisible()) painted(w);
    });
    return false;
  }

 private:
  void painted(QWidget *w) {
    if (within(w, "signInScreen")) report(signIn_, "frame signin");
    if (!within(w, "appShell")) return;
    report(shell_, "frame shell");
    auto *list = qobject_cast<QAbstractItemView *>(w->parentWidget());
    if (list && list->viewport() == w && list->model() && list->model()->rowCount() > 0) report(board_, "frame board");
  }

  void report(bool &seen, const char *line) {
    if (seen) return;
    seen = true;
    std::printf("%s\n", line);
    std::fflush(stdout);
  }

  bool signIn_ = false, shell_ = false, board_ = false;
};

void installLaunchTrace() {
  if (qobject_cast<QApplication *>(QCoreApplication::instance()))
    QCoreApplication::instance()->installEventFilter(new LaunchTrace);
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(installLaunchTrace)
