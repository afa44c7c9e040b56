/*
 * Builds a one-line reply window that reports the typed text through replied() and then closes;
 * cancelling closes it without that signal.
 */
#include "host/reply_dialog.h"

#include "host/notification_text.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int kToWidth = 480;

}  // namespace

ReplyDialog::ReplyDialog(const QString &title, QWidget *parent) : QDialog(parent), field_(new QLineEdit(this)) {
  setObjectName(QStringLiteral("notificationReplyDialog"));
  // The dialog deletes itself once closed, so it must be created on the heap and its pointer not
  // kept past closing.
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(tr("Reply"));
  auto *layout = new QVBoxLayout(this);
  // Whom the reply goes to, as the notification named them: one line within the window's width.
  auto *to = new QLabel(this);
  // The title is other people's text; with the label's automatic format, markup in it would be
  // rendered.
  to->setTextFormat(Qt::PlainText);
  to->setText(to->fontMetrics().elidedText(notification_text::titleOf(title), Qt::ElideRight, kToWidth));
  layout->addWidget(to);
  field_->setPlaceholderText(tr("Reply"));
  field_->setAccessibleName(tr("Reply"));
  layout->addWidget(field_);
  auto *buttons = new QDialogButtonBox(this);
  QPushButton *send = buttons->addButton(tr("Send"), QDialogButtonBox::AcceptRole);
  send->setDefault(true);
  buttons->addButton(QDialogButtonBox::Cancel);
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, [this] {
    // Emitted before accept(), while the dialog and its field still exist; an empty field is
    // reported as well.
    emit replied(field_->text());
    accept();
  });
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  setMinimumWidth(360);
}
