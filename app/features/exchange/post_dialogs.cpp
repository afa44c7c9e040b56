#include "features/exchange/post_dialogs.h"

#include "l10n/app_localizations.h"
#include "theme/app_typography.h"
#include "theme/media_query.h"

#include <QCoreApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
void showPostDialog(QWidget *context, const QString &objectName, const QString &title) {
  auto *dialog = new QDialog(context->window());
  dialog->setObjectName(objectName);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setWindowTitle(title);
  auto *layout = new QVBoxLayout(dialog);
  layout->setContentsMargins(24, 24, 24, 20);
  auto *heading = new QLabel(title);
  heading->setFont(AppTypography::of(context).sectionTitle.font(MediaData::of(context).textScaler, heading->font()));
  layout->addWidget(heading);
  auto *buttons = new QHBoxLayout;
  buttons->addStretch(1);
  auto *close = new QPushButton(QCoreApplication::translate("QPlatformTheme", "Close"));
  close->setProperty("variant", QStringLiteral("text"));
  QObject::connect(close, &QPushButton::clicked, dialog, &QDialog::reject);
  buttons->addWidget(close);
  layout->addLayout(buttons);
  dialog->setMinimumWidth(420);
  dialog->open();
}
}  // namespace

void showPostLoadDialog(QWidget *context) {
  showPostDialog(context, QStringLiteral("postLoadDialog"), AppLocalizations::of(context).postLoad());
}

void showPostVehicleDialog(QWidget *context) {
  showPostDialog(context, QStringLiteral("postVehicleDialog"), AppLocalizations::of(context).postVehicle());
}
