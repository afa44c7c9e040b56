#include "shared/plain_text.h"

#include "shared/long_text.h"

#include <QAbstractButton>
#include <QLabel>
#include <QTextDocument>

QLabel *plainLabel(const QString &text, QWidget *parent) {
  auto *label = new QLabel(parent);
  label->setTextFormat(Qt::PlainText);
  label->setText(text);
  return label;
}

QLabel *showAsPlainText(QLabel *label) {
  label->setTextFormat(Qt::PlainText);
  return label;
}

QString escapedForMarkup(const QString &data) { return data.toHtmlEscaped(); }

namespace {

// A tooltip is a small window laid out whole: a text of any length shows its beginning.
QString tipOf(const QString &data) { return long_text::beginningOf(data, 1000, 20).text; }

}  // namespace

QString plainToolTip(const QString &data) {
  if (data.isEmpty()) return {};
  return Qt::convertFromPlainText(tipOf(data), Qt::WhiteSpaceNormal);
}

void setPlainToolTip(QWidget *widget, const QString &data) {
  widget->setToolTip(plainToolTip(data));
  widget->setAccessibleDescription(tipOf(data));
}

QString buttonText(const QString &data) {
  QString text = data;
  return text.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

QString withoutMnemonic(const QString &text) {
  QString read;
  read.reserve(text.size());
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (text[i] != QLatin1Char('&')) {
      read.append(text[i]);
    } else if (i + 1 < text.size() && text[i + 1] == QLatin1Char('&')) {
      read.append(QLatin1Char('&'));
      ++i;
    }
  }
  return read;
}

void showFileName(QAbstractButton *button, const QString &name, int width) {
  button->setText(buttonText(long_text::elided(button->fontMetrics(), name, width, Qt::ElideMiddle)));
  button->setAccessibleName(long_text::lineOf(name));
  setPlainToolTip(button, name);
}
