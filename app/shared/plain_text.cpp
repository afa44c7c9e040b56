#include "shared/plain_text.h"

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

QString plainToolTip(const QString &data) {
  if (data.isEmpty()) return {};
  return Qt::convertFromPlainText(data, Qt::WhiteSpaceNormal);
}

void setPlainToolTip(QWidget *widget, const QString &data) {
  widget->setToolTip(plainToolTip(data));
  widget->setAccessibleDescription(data);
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
  button->setText(buttonText(button->fontMetrics().elidedText(name, Qt::ElideMiddle, width)));
  button->setAccessibleName(name);
  setPlainToolTip(button, name);
}
