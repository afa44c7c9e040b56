/*
 * Builds a modal sheet from a share request and turns what the user does there into one result.
 * The constructor shows only the parts the request carries and gives each its own button. Copying
 * ends the sheet as accepted, saving does so only once the save reports success, and Close rejects
 * it. The coroutine at the end opens the dialog, waits for it and maps the answer to shared or
 * dismissed.
 */
#include "shared/share_dialog.h"

#include "core/platform/save_downloaded_file.h"
#include "core/task_util.h"
#include "shared/await_dialog.h"
#include "shared/dialog_layout.h"
#include "shared/full_text_view.h"
#include "shared/long_text.h"
#include "shared/plain_text.h"
#include "shared/plain_text_height.h"
#include "theme/text_style_rules.h"
#include "theme/theme.h"

#include <QApplication>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace {

// The sheet stands in for the desktop's own share sheet, whose few words come with the
// system in its language rather than from the program's tables.
struct SheetTexts {
  // UTF-8 literals of static lifetime, so the struct can be returned by value; they become a
  // QString only when a button is made.
  const char *copyText;
  const char *copyLink;
  const char *saveFile;
};

SheetTexts textsFor(const QLocale &locale) {
  switch (locale.language()) {
    case QLocale::German:
      return {"Text kopieren", "Link kopieren", "Datei sichern …"};
    case QLocale::French:
      return {"Copier le texte", "Copier le lien", "Enregistrer le fichier…"};
    case QLocale::Albanian:
      return {"Kopjo tekstin", "Kopjo lidhjen", "Ruaj skedarin…"};
    case QLocale::Serbian:
      return {"Kopiraj tekst", "Kopiraj vezu", "Sačuvaj datoteku…"};
    default:
      return {"Copy text", "Copy link", "Save file…"};
  }
}

// The sheet closes once the file is saved; it stays open when the user cancels the panel.
QCoro::Task<> saveShared(QPointer<QDialog> sheet, ShareFile file) {
  // The wait can outlast the sheet, so the sheet is held by a guarded pointer and the file is the
  // coroutine's own copy.
  const bool saved = co_await saveDownloadedFile(file.bytes, file.name);
  if (saved && sheet) sheet->done(QDialog::Accepted);
}

}  // namespace

// Matches up to the next white space. Without a match captured(0) is empty, which the constructor
// reads as no link to offer.
QString ShareDialog::linkIn(const QString &text) {
  static const QRegularExpression link(QStringLiteral(R"(https?://\S+)"));
  return link.match(text).captured(0);
}

ShareDialog::ShareDialog(ShareRequest request, QWidget *parent) : QDialog(parent), request_(std::move(request)) {
  setPlainWindowTitle(this, request_.title);
  setModal(true);
  const SheetTexts texts = textsFor(locale());
  setMinimumWidth(380);
  keepDialogOnScreen(this, DialogKind::Share);
  auto *layout = new QVBoxLayout(this);

  if (!request_.subject.isEmpty()) {
    auto *subject = plainLabel(request_.subject, this);
    subject->setWordWrap(true);
    applyTextStyle(subject, &AppTypography::bodyMedium);
    applyTextWeight(subject, 700);
    layout->addWidget(subject);
  }
  if (!request_.text.isEmpty()) {
    // The text to share may be as long as any other person's: the view takes it in pieces.
    auto *text = new FullTextView(request_.text, this);
    text->setAccessibleName(long_text::lineOf(request_.title));
    // Tab moves on to the buttons instead of being kept by the text.
    text->setTabChangesFocus(true);
    text->setMinimumWidth(420);
    text->setFixedHeight(plainTextHeight(text, 5));
    layout->addWidget(text);
  }
  if (request_.file) {
    auto *file = plainLabel(request_.file->name, this);
    file->setWordWrap(true);
    layout->addWidget(file);
  }

  auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
  // A button with ActionRole neither accepts nor rejects the box, so each action has to end the
  // dialog itself.
  const auto addButton = [&](const char *label, auto action) {
    QPushButton *button = buttons->addButton(QString::fromUtf8(label), QDialogButtonBox::ActionRole);
    button->setAccessibleName(button->text());
    connect(button, &QPushButton::clicked, this, action);
  };
  if (!request_.text.isEmpty())
    addButton(texts.copyText, [this] {
      QApplication::clipboard()->setText(request_.text);
      done(QDialog::Accepted);
    });
  // The link is captured by value, as this variable ends with the if statement while the click
  // comes later.
  if (const QString link = linkIn(request_.text); !link.isEmpty())
    addButton(texts.copyLink, [this, link] {
      QApplication::clipboard()->setText(link);
      done(QDialog::Accepted);
    });
  // The click returns at once and the sheet stays open while the save runs detached; saveShared
  // closes it.
  if (request_.file)
    addButton(texts.saveFile,
              [this] { runDetached(saveShared(this, *request_.file), QStringLiteral("save the shared file")); });
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addStretch(1);
  layout->addWidget(buttons);
}

QCoro::Task<ShareResult> ShareDialogSheet::share(ShareRequest request) {
  // With no active window the parent is null and the sheet stands on its own.
  auto *dialog = new ShareDialog(std::move(request), QApplication::activeWindow());
  QCoro::Task<bool> shared = awaitDialog(dialog);
  co_return co_await std::move(shared) ? ShareResult::Shared : ShareResult::Dismissed;
}
