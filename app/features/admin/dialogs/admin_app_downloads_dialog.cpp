/*
 * Builds one card of fields per platform from the stored download setting and turns the cards back
 * into a setting on demand. The constructor calls platformFields for each key, and each call
 * appends that card's widgets, its raw stored entry and its first shown choice to platforms_.
 * downloads() walks that list and sends untouched values back as stored, so the snapshot taken
 * while building decides what a later save changes. ask() is the coroutine entrance: it creates
 * the dialog and hands awaitDialog a reader that calls downloads().
 */
#include "features/admin/dialogs/admin_app_downloads_dialog.h"

#include "core/records/json_read.h"

#include "core/state/public_content.h"
#include "shared/await_dialog.h"
#include "shared/dialog_layout.h"
#include "shared/labelled_field.h"
#include "shared/plain_text.h"
#include "shared/rounded_panel.h"
#include "shared/themed_icon.h"
#include "theme/text_style_rules.h"
#include "theme/theme.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// The order here is the order of the cards. The same strings look up the stored entries and name
// the entries written back, so changing one would lose the link to what is stored.
const QStringList kPlatformKeys{QStringLiteral("windows"), QStringLiteral("macos"), QStringLiteral("android"),
                                QStringLiteral("ios")};
// These two are the item data of the link choice and also the values written as
// preferred_link_type, so they belong to the stored format and not just to the screen.
const QString kStoreLink = QStringLiteral("store");
const QString kDirectLink = QStringLiteral("direct");

// The last return serves "ios" and any key without a branch above it, so a platform added to
// kPlatformKeys needs its own branch here and in platformName, or it would appear as the iOS one.
QString platformIcon(const QString &key) {
  if (key == QLatin1String("windows")) return QStringLiteral("computer");
  if (key == QLatin1String("macos")) return QStringLiteral("devices");
  if (key == QLatin1String("android")) return QStringLiteral("phonelink_ring");
  return QStringLiteral("phone");
}

// The platform's name in front of its fields' names, so that a screen reader tells the four
// "Label" fields apart.
QString platformName(const QString &key) {
  if (key == QLatin1String("windows")) return QStringLiteral("Windows");
  if (key == QLatin1String("macos")) return QStringLiteral("macOS");
  if (key == QLatin1String("android")) return QStringLiteral("Android");
  return QStringLiteral("iOS");
}

// A missing address shows as an empty field. The accessible name is set to the bare label because
// platformFields reads it back as the visible caption before adding the platform's name. The input
// hints only steer on-screen keyboards; they don't validate what is typed.
PlainField *urlField(const QString &label, const std::optional<QString> &url, const QString &name) {
  auto *field = plainField(url.value_or(QString()));
  field->setObjectName(name);
  field->setAccessibleName(label);
  field->setInputMethodHints(Qt::ImhUrlCharactersOnly | Qt::ImhNoAutoUppercase);
  return field;
}

}  // namespace

// The window title is set before the column is made because windowTitle() is passed on to it. Save
// is connected straight to accept, so no field can hold the dialog open.
AppDownloadsDialog::AppDownloadsDialog(const JsonObject &downloads, QWidget *parent)
    : QDialog(parent), save_(new QPushButton(QStringLiteral("Save"))) {
  setObjectName(QStringLiteral("appDownloadsDialog"));
  setWindowTitle(QStringLiteral("App download links"));
  auto *body = new QWidget;
  QVBoxLayout *column = dialogFormColumn(body, kWidth, windowTitle());
  column->setSpacing(14);
  for (const QString &key : kPlatformKeys) column->addWidget(platformFields(key, downloads));
  save_->setObjectName(QStringLiteral("appDownloadsSave"));
  connect(save_, &QPushButton::clicked, this, &QDialog::accept);
  formDialogLayout(this, DialogKind::AppDownloads, dialogScrollBody(body, kWidth + 16, 620), save_);
}

QWidget *AppDownloadsDialog::platformFields(const QString &key, const JsonObject &downloads) {
  // Two views of the same setting are used here: entry supplies what the fields show, built-in
  // values included, while platform.held further down keeps the stored entry for comparison on
  // save.
  const AppDownloadEntry entry = AppDownloadLinks(downloads).entry(key);
  auto *card = new RoundedPanel([](const VemtorTheme &theme) { return theme.cardBackground; });
  card->setObjectName(QStringLiteral("appDownloads_") + key);
  auto *column = new QVBoxLayout(card);
  column->setContentsMargins(16, 16, 16, 16);
  column->setSpacing(12);

  // The initialiser follows the member order of Platform. Three of the members are PlainField
  // pointers, so swapping the store and direct fields would still compile and would save each
  // address under the other's key.
  Platform platform{
      key, plainField(entry.label), new QComboBox,
      urlField(QStringLiteral("Store URL"), entry.storeUrl, QStringLiteral("storeUrl")),
      urlField(QStringLiteral("Direct app or installer URL"), entry.directUrl, QStringLiteral("directUrl"))};
  platform.label->setObjectName(QStringLiteral("label"));
  platform.label->setAccessibleName(QStringLiteral("Label"));
  platform.primary->setObjectName(QStringLiteral("primaryLink"));
  platform.primary->setAccessibleName(QStringLiteral("Primary link"));
  platform.primary->addItem(QStringLiteral("Store link"), kStoreLink);
  platform.primary->addItem(QStringLiteral("Direct app link"), kDirectLink);
  // The indexes rely on the order of the two addItem calls above: 0 is the store link, 1 the
  // direct link.
  platform.primary->setCurrentIndex(entry.preferredLinkType == AppDownloadLinkType::Store ? 0 : 1);
  platform.held = downloads.value(key).toMap();
  // A stored link type the choices do not offer stays chosen, and goes back as stored.
  if (const JsonValue stored = platform.held.value(QLatin1StringView("preferred_link_type"));
      stored.isString() && platform.primary->findData(stored.toString()) < 0)
    platform.primary->setCurrentIndex(entryIndex(platform.primary, stored.toString(), stored.toString()));
  // This must come after the stored type has been selected. Say an unlisted stored type sits at
  // index 2: heldPrimary is then 2, and an untouched box sends that type back. Taken earlier it
  // would be 0 or 1, the box would count as changed, and the type would be saved as "direct".
  platform.heldPrimary = platform.primary->currentIndex();
  // As wide as its longest choice needs at the text size chosen, never narrower than the usual.
  platform.primary->setMinimumWidth(210);

  auto *row = new QHBoxLayout;
  row->setSpacing(12);
  row->addWidget(new ThemedIcon(platformIcon(key), 28, icon_colour::primary), 0, Qt::AlignBottom);
  row->addWidget(labelledField(platform.label->accessibleName(), platform.label), 1);
  row->addWidget(labelledField(platform.primary->accessibleName(), platform.primary));
  column->addLayout(row);
  column->addWidget(labelledField(platform.storeUrl->accessibleName(), platform.storeUrl,
                                  QStringLiteral("Play Store, App Store, or Microsoft/App Store page.")));
  column->addWidget(labelledField(platform.directUrl->accessibleName(), platform.directUrl,
                                  QStringLiteral("For example /downloads/Vemtor-Windows.msix or a signed DMG URL.")));
  // The prefix is added only now because the labelledField calls above used the bare names as
  // captions. The caption stays "Store URL" while a screen reader hears "macOS Store URL".
  const QString named = platformName(key) + QLatin1Char(' ');
  for (QWidget *field :
       std::initializer_list<QWidget *>{platform.label, platform.primary, platform.storeUrl, platform.directUrl})
    field->setAccessibleName(named + field->accessibleName());
  platforms_.append(platform);
  return card;
}

JsonObject AppDownloadsDialog::downloads() const {
  JsonObject downloads;
  for (const Platform &platform : platforms_) {
    // What the administrator left as it shows goes back as the server holds it.
    const auto kept = [&platform](const char *key, bool unchanged, JsonValue edited) {
      // The stored value wins only if the field is unchanged and the value is present. A label
      // missing from the stored entry is therefore written out as the built-in text shown, and a
      // stored label with outer spaces keeps them until someone edits it, after which it is
      // trimmed.
      const JsonValue held = platform.held.value(QLatin1StringView(key));
      return unchanged && !json_read::isAbsent(held) ? held : edited;
    };
    JsonObject entry;
    entry.insert(QStringLiteral("label"), kept("label", platform.label->showsHeld(), platform.label->text().trimmed()));
    entry.insert(QStringLiteral("store_url"),
                 kept("store_url", platform.storeUrl->showsHeld(), platform.storeUrl->text().trimmed()));
    entry.insert(QStringLiteral("direct_url"),
                 kept("direct_url", platform.directUrl->showsHeld(), platform.directUrl->text().trimmed()));
    // No choice counts as the direct link.
    entry.insert(QStringLiteral("preferred_link_type"),
                 kept("preferred_link_type", platform.primary->currentIndex() == platform.heldPrimary,
                      platform.primary->currentData().toString() == kStoreLink ? kStoreLink : kDirectLink));
    downloads.insert(platform.key, entry);
  }
  return downloads;
}

// The setting is taken by value so that the coroutine owns its copy while it is suspended. Without
// a context it answers none before any dialog is created.
QCoro::Task<std::optional<JsonObject>> AppDownloadsDialog::ask(QWidget *context, JsonObject downloads) {
  if (!context) co_return std::nullopt;
  auto *dialog = new AppDownloadsDialog(downloads, context);
  auto read = [](AppDownloadsDialog *d) { return std::optional<JsonObject>(d->downloads()); };
  QCoro::Task<std::optional<JsonObject>> answer = awaitDialog(dialog, read);
  co_return co_await std::move(answer);
}
