#include "shared/dialog_layout.h"

#include "shared/plain_text.h"
#include "theme/theme.h"

#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

QHBoxLayout *dialogButtonRow(const DialogButtons &buttons) {
  auto *row = new QHBoxLayout;
  row->addStretch(1);
  for (QPushButton *button : buttons.secondary) {
    setButtonVariant(button, ButtonVariant::Text);
    row->addWidget(button);
  }
  if (buttons.primary) {
    setButtonVariant(buttons.primary, buttons.primaryVariant);
    if (buttons.primaryIsDefault) buttons.primary->setDefault(true);
    row->addWidget(buttons.primary);
  }
  return row;
}

QScrollArea *dialogScrollBody(QWidget *content, int minimumWidth, int startHeight) {
  auto *scroll = new QScrollArea;
  scroll->setWidget(content);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setMinimumWidth(minimumWidth);
  scroll->setMinimumHeight(startHeight);
  return scroll;
}

QVBoxLayout *dialogColumn(QWidget *dialog, QLabel *title) {
  auto *column = new QVBoxLayout(dialog);
  column->setContentsMargins(24, 20, 24, 16);
  column->setSpacing(12);
  applyTextStyle(title, &AppTypography::sectionTitle);
  column->addWidget(title);
  return column;
}

QVBoxLayout *dialogFormColumn(QWidget *content, int width, const QString &title) {
  content->setFixedWidth(width);
  auto *column = new QVBoxLayout(content);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(10);
  auto *heading = plainLabel(title);
  heading->setWordWrap(true);
  applyTextStyle(heading, &AppTypography::screenTitle);
  column->addWidget(heading);
  return column;
}

QPushButton *formDialogLayout(QDialog *dialog, QScrollArea *body, QPushButton *primary) {
  auto *cancel = new QPushButton(QStringLiteral("Cancel"));
  QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
  auto *layout = new QVBoxLayout(dialog);
  layout->setContentsMargins(24, 20, 24, 20);
  layout->setSpacing(16);
  layout->addWidget(body, 1);
  layout->addLayout(dialogButtonRow({.secondary = {cancel}, .primary = primary}));
  return cancel;
}
