#include "shared/held_aside.h"

#include "l10n/app_localizations_scope.h"
#include "shared/button_variant.h"
#include "shared/plain_text.h"
#include "theme/theme.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>

namespace held_aside {
namespace {

// A place where a line may break: a blank of a kind that lets it (not a no-break space), or a
// line's or a paragraph's end. Scripts that break between letters without blanks count as one
// run here, which only holds a long one aside sooner.
bool letsLineBreak(QChar c) {
  if (c == QChar(0x00A0) || c == QChar(0x2007) || c == QChar(0x202F) || c == QChar(0xFEFF)) return false;
  return c.isSpace() || c == QChar(0x200B);
}

bool endsTextParagraph(QChar c) {
  return c == u'\n' || c == u'\r' || c == QChar(0x2029) || c == QChar(0xFDD0) || c == QChar(0xFDD1);
}

}  // namespace

bool fitsField(const QString &value) { return value.size() <= kFieldChars; }

bool fitsEditor(const QString &value) {
  if (value.size() <= kUnbrokenChars) return true;
  if (value.size() > kEditorChars) return false;
  qsizetype paragraph = 0;
  qsizetype unbroken = 0;
  for (const QChar c : value) {
    if (endsTextParagraph(c)) {
      paragraph = unbroken = 0;
      continue;
    }
    unbroken = letsLineBreak(c) ? 0 : unbroken + 1;
    if (++paragraph > kParagraphChars || unbroken > kUnbrokenChars) return false;
  }
  return true;
}

}  // namespace held_aside

HeldAsideNotice::HeldAsideNotice(qsizetype length, QWidget *control)
    : QWidget(control), label_(plainLabel()), action_(new QPushButton), length_(length) {
  setObjectName(QLatin1String(held_aside::kNoticeName));
  auto *row = new QHBoxLayout(this);
  row->setContentsMargins(0, 6, 0, 0);
  row->setSpacing(8);
  label_->setWordWrap(true);
  applyTextStyle(label_, &AppTypography::bodySmall, TextTone::muted);
  row->addWidget(label_, 1);
  setButtonVariant(action_, ButtonVariant::Text);
  // Return in a dialog presses the dialog's own button, never this one.
  action_->setAutoDefault(false);
  action_->setObjectName(QLatin1String(held_aside::kReplaceName));
  row->addWidget(action_, 0, Qt::AlignTop);
  connect(action_, &QPushButton::clicked, this, [this] {
    if (replacing_)
      Q_EMIT keepChosen();
    else
      Q_EMIT replaceChosen();
  });
  // Right after the control, wherever the control stands in its window's order.
  setTabOrder(control, action_);
  control->installEventFilter(this);
  retranslate();
}

void HeldAsideNotice::setReplacing(bool replacing) {
  replacing_ = replacing;
  retranslate();
}

QString HeldAsideNotice::text() const { return label_->text(); }

int HeldAsideNotice::heightForWidth(int width) const {
  const QMargins margins = layout()->contentsMargins();
  const int buttonWidth = action_->sizeHint().width();
  const int labelWidth = std::max(40, width - buttonWidth - layout()->spacing());
  return margins.top() + margins.bottom() + std::max(label_->heightForWidth(labelWidth), action_->sizeHint().height());
}

bool HeldAsideNotice::event(QEvent *event) {
  // The texts' table is the one above the control, which a control made before its form is laid
  // in a window finds once it shows.
  if (event->type() == QEvent::Polish || event->type() == QEvent::Show || event->type() == QEvent::LanguageChange)
    retranslate();
  return QWidget::event(event);
}

void HeldAsideNotice::retranslate() {
  const AppLocalizations &texts = AppLocalizationsScope::nearestOrEnglish(this);
  const int count = int(std::min<qsizetype>(length_, std::numeric_limits<int>::max()));
  const QString shown = QLocale(texts.languageCode()).toString(qlonglong(length_));
  const QString said = replacing_ ? texts.storedReplacing(count, shown) : texts.storedTooLong(count, shown);
  label_->setText(said);
  label_->setAccessibleName(said);
  const QString action = replacing_ ? texts.keepStoredText() : texts.replaceStoredText();
  action_->setText(action);
  action_->setAccessibleName(action);
  action_->setAccessibleDescription(said);
  if (QWidget *control = parentWidget()) control->setAccessibleDescription(said);
  Q_EMIT roomChanged();
}

bool HeldAsideNotice::eventFilter(QObject *watched, QEvent *event) {
  if (watched == parent()) {
    if (event->type() == QEvent::Resize) Q_EMIT roomChanged();
    // Once the control's new font and style reached the notice too.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
      QMetaObject::invokeMethod(this, &HeldAsideNotice::roomChanged, Qt::QueuedConnection);
  }
  return QWidget::eventFilter(watched, event);
}
