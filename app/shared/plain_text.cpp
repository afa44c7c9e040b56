#include "shared/plain_text.h"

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
