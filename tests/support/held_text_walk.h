// The walk of every form that edits a stored record (the dialog kinds marked so in
// shared/dialog_kind.h and the screen forms of shared/change_forms.h) with the stored texts of one
// class, for the walk benchmark: each form is opened where a user opens it, and each long text a
// user can reach in it takes a key at its end and, in an editor, a scroll to its end, as a user
// does. A visitor gets each step with the event loop's longest block in it. Header only, as the
// walk is.
#pragma once

#include "backend/sample_admin.h"
#include "backend/sample_long_strings.h"
#include "shared/change_forms.h"
#include "shared/text_entry.h"
#include "support/loop_watch.h"
#include "support/screen_walk.h"

#include <QScrollBar>

namespace held_text_walk {

// A class of stored texts: what the stand-in lengthens every text people read to.
struct HeldClass {
  const char *name;
  qsizetype size;
  sample_long_texts::Shape shape;
};

// A paragraph of 400,000 characters without a blank (an encoded file pasted into a text), a
// pasted log of 1.2 MB with blanks and line breaks (one line of a third of it without a blank),
// and the longest texts a field and an editor still edit in place.
inline const QList<HeldClass> &classes() {
  static const QList<HeldClass> kClasses{
      {"400,000 without a blank", 400000, sample_long_texts::Shape::Unbroken},
      {"1.2 MB with blanks", 1200000, sample_long_texts::Shape::Log},
      {"10,000 without a blank", 10000, sample_long_texts::Shape::Unbroken},
      {"5,000 of lines", 5000, sample_long_texts::Shape::Lines},
      {"12,000 of lines", 12000, sample_long_texts::Shape::Lines},
  };
  return kClasses;
}

// A step of the walk: "edit load: opening", "company profile: PlainEditor profileField_about:
// key at the end", and the event loop's longest block in it.
using Visitor = std::function<void(const QString &step, const QString &kind, const screen_walk::LoopWatch::Block &)>;

// The long texts of `form` a user can reach, each taken to its end with a key there (End, then
// "x") and, in an editor, scrolled to its end.
inline void tryLongTexts(const QString &form, QWidget *window, screen_walk::LoopWatch &watch, const Visitor &visit) {
  for (QWidget *widget : window->findChildren<QWidget *>()) {
    auto *field = qobject_cast<PlainField *>(widget);
    auto *editor = qobject_cast<PlainEditor *>(widget);
    if ((!field && !editor) || !widget->isVisible() || !widget->isEnabled()) continue;
    const QString value = field ? field->value() : editor->value();
    if (value.size() < 1000) continue;
    const QString name = form + QStringLiteral(": ") + screen_walk::describe(widget).left(40);
    widget->setFocus();
    watch.reset();
    QTest::keyClick(widget, Qt::Key_End, editor ? Qt::ControlModifier : Qt::NoModifier);
    QTest::keyClick(widget, Qt::Key_X);
    QTest::qWait(20);
    visit(name, QStringLiteral("key"), watch.worst());
    if (editor) {
      watch.reset();
      editor->verticalScrollBar()->setValue(0);
      QTest::qWait(20);
      editor->verticalScrollBar()->setValue(editor->verticalScrollBar()->maximum());
      QTest::qWait(20);
      visit(name, QStringLiteral("scroll"), watch.worst());
    }
  }
}

// Walks the forms of the sample account (My posts, the company profile) and of the administrator
// (the console) with the stand-in's texts of `held`, each account a program start of its own.
// False when a program did not start.
inline bool walk(const HeldClass &held, screen_walk::LoopWatch &watch, const Visitor &visit) {
  QSet<QString> userSections;
  for (const DialogKindInfo &info : dialogKinds())
    if (info.editsStoredRecord && info.part != DialogPart::Console) userSections.insert(QLatin1String(info.section));
  for (const ChangeFormInfo &info : changeForms())
    if (info.editsStoredRecord) userSections.insert(QLatin1String(info.section));
  const QMetaEnum names = QMetaEnum::fromType<ShellSection>();
  for (const bool console : {false, true}) {
    screen_walk::ScreenWalk::Options options;
    options.token = console ? sample::kAdminToken : sample::kToken;
    options.window = screen_walk::kSmallestWindow;
    options.standin = [held](StandinServer &server, RealtimeStandin &realtime) {
      sample_long_strings::install(server, &realtime, held.size, sample_long_strings::Reach::PeoplesTexts, held.shape);
    };
    // The dialog's opening, as its visit (below) measured it.
    screen_walk::LoopWatch::Block opening;
    options.storedRecord = [&](QWidget *dialog, DialogKind kind, const std::function<bool()> &) {
      visit(dialogKindName(kind), QStringLiteral("opening"), opening);
      tryLongTexts(dialogKindName(kind), dialog, watch, visit);
    };
    screen_walk::ScreenWalk walk(options);
    watch.start();
    if (!walk.start()) return false;
    const auto visitForms = [&](const QString &, QWidget *window) {
      opening = watch.worst();
      for (QWidget *widget : window->findChildren<QWidget *>())
        if (const std::optional<ChangeForm> form = changeFormOf(widget);
            form && changeFormInfo(*form).editsStoredRecord && widget->isVisible()) {
          const QString name = QString::fromLatin1(changeFormInfo(*form).name);
          visit(name, QStringLiteral("opening"), opening);
          tryLongTexts(name, widget, watch, visit);
        }
      watch.reset();
    };
    walk.walk(visitForms, [&](ShellSection section) {
      const QString key = QString::fromLatin1(names.valueToKey(int(section)));
      return console ? section == ShellSection::Admin : userSections.contains(key);
    });
    watch.stop();
  }
  return true;
}

}  // namespace held_text_walk
