/*
 * Builds a modal dialog showing when one message was sent, delivered and read, with the message
 * itself drawn over the chat's wallpaper. The constructor lays out the widgets without texts;
 * retranslate() then fills in the texts and fitToWindow() sizes the dialog from them, so these two
 * must run in that order. mediumDate() supplies the date chip directly and the status rows through
 * messageInfoTimestamp(), which adds the time or a placeholder. showMessageInfo() ties it together
 * as a coroutine that finishes once awaitDialog() does.
 */
#include "features/chat/actions/message_info.h"

#include "core/records/chat_wallpapers.h"
#include "core/state/app_state.h"
#include "features/chat/actions/message_action_overlay.h"
#include "features/chat/common/chat_widgets.h"
#include "features/chat/thread/chat_wallpaper.h"
#include "l10n/app_localizations.h"
#include "shared/await_dialog.h"
#include "shared/content_scroll_area.h"
#include "shared/dialog_layout.h"
#include "shared/plain_text.h"
#include "shared/themed_icon.h"
#include "theme/theme.h"

#include <unicode/datefmt.h>
#include <unicode/locid.h>
#include <unicode/timezone.h>
#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>
#include <memory>

namespace {

// Taken from Qt's own translation context rather than AppLocalizations. The ampersand marks a
// keyboard mnemonic there, so "&Close" has to become "Close" before it serves as a plain label.
QString standardCloseText() { return QCoreApplication::translate("QPlatformTheme", "Close").remove(QLatin1Char('&')); }

// A text of nothing but spaces counts as missing, just like an absent one.
bool filled(const std::optional<QString> &text) { return text && !text->trimmed().isEmpty(); }

// The theme is read on each paint, so a repaint is enough to pick up a changed border colour.
class Divider : public QWidget {
 public:
  Divider() { setFixedHeight(1); }

 protected:
  void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(rect(), VemtorTheme::current().border); }
};

// The chat's wallpaper colour behind the message.
class WallpaperArea : public QWidget {
 public:
  // The minimum height keeps some wallpaper visible around a one-line message.
  explicit WallpaperArea(QWidget *parent) : QWidget(parent) { setMinimumHeight(180); }

 protected:
  void paintEvent(QPaintEvent *) override {
    // Null when no state is found for this widget; the default wallpaper is then used, with
    // doodles.
    const AppState *state = AppState::of(this);
    const ChatWallpaperOption &option =
        chatWallpaperByKey(state ? state->preferences().current().chatWallpaperKey : QStringLiteral("default"));
    const bool dark = VemtorTheme::current().dark;
    QPainter painter(this);
    painter.fillRect(rect(), QColor::fromRgba(dark ? option.dark : option.light));
    if (!state || state->preferences().current().chatWallpaperDoodles) {
      painter.setClipRect(rect());
      ChatWallpaperPainter(dark).paint(painter, QSizeF(size()));
    }
  }
};

// White on black at 72 %, pill-shaped.
class DateChip : public QLabel {
 public:
  DateChip() {
    showAsPlainText(this);
    setObjectName(QStringLiteral("message-info-date"));
    applyTextStyle(this, &AppTypography::dateChip);
    setContentsMargins(14, 6, 14, 6);
    setAlignment(Qt::AlignCenter);
  }

 protected:
  // Replaces QLabel's own painting, so the text stays white whatever the palette says. The pill
  // fills the whole widget, while the text is centred within the contents margins; a radius of
  // half the height makes the ends semicircles, 14 for a chip 28 high.
  void paintEvent(QPaintEvent *) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(withOpacity(Qt::black, 0.72));
    p.drawRoundedRect(rect(), height() / 2.0, height() / 2.0);
    p.setPen(Qt::white);
    p.setFont(font());
    p.drawText(contentsRect(), Qt::AlignCenter, text());
  }
};

// Paints the background, outline and row dividers; the rows are child widgets and appear on top of
// it.
class StatusCard : public QWidget {
 protected:
  void paintEvent(QPaintEvent *) override {
    const VemtorTheme &theme = VemtorTheme::current();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    // Moved in by half a pixel so that the 1-pixel outline, centred on the path, falls wholly
    // inside the widget.
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 20, 20);
    p.fillPath(shape, theme.scheme.surfaceContainerLow);
    p.setPen(QPen(withOpacity(theme.border, 0.55), 1));
    p.drawPath(shape);
    // The dividers between the rows.
    const QList<MessageInfoStatusRow *> rows = findChildren<MessageInfoStatusRow *>();
    // Starts at the second row, as a divider belongs above each row but the top one. It fills the
    // 1-pixel gap left by the layout's spacing: with a first row 60 high at y 0, the second starts
    // at 61 and the line is at 60. Without that spacing the row above would share its last pixel
    // line with the divider.
    for (qsizetype i = 1; i < rows.size(); ++i)
      p.fillRect(QRect(1, rows[i]->y() - 1, width() - 2, 1), withOpacity(theme.border, 0.55));
  }
};

}  // namespace

QString mediumDate(const QString &languageCode, const QDateTime &local) {
  // Serbian texts are written in Latin script.
  const QString tag = languageCode == QLatin1String("sr") ? QStringLiteral("sr-Latn") : languageCode;
  UErrorCode status = U_ZERO_ERROR;
  icu::Locale locale = icu::Locale::forLanguageTag(tag.toStdString(), status);
  // A tag ICU cannot parse gives English dates instead of an error.
  if (U_FAILURE(status)) locale = icu::Locale::getEnglish();
  std::unique_ptr<icu::DateFormat> format(icu::DateFormat::createDateInstance(icu::DateFormat::kMedium, locale));
  if (!format) return QLocale(languageCode).toString(local.date(), QLocale::ShortFormat);
  // The wall-clock value encoded as UTC, so the formatter's zone never shifts it.
  format->adoptTimeZone(icu::TimeZone::getGMT()->clone());
  icu::UnicodeString out;
  // For example, 00:30 on 5 March at UTC+2 is 22:30 on 4 March in UTC, and formatting that instant
  // in GMT would print the 4th. Relabelled as 00:30 UTC, it prints the 5th.
  format->format(UDate(QDateTime(local.date(), local.time(), Qt::UTC).toMSecsSinceEpoch()), out);
  // Both sides hold UTF-16, so the buffer can be read as QChars. The length is passed because the
  // buffer need not end in a null, and QString copies the characters before `out` goes away.
  return QString(reinterpret_cast<const QChar *>(out.getBuffer()), out.length());
}

QString messageInfoTimestamp(const AppLocalizations &texts, const std::optional<QString> &text, bool reached,
                             const chat_display::ChatClock &clock) {
  const QDateTime at = filled(text) ? chat_display::parseChatTimestamp(*text, clock.zone) : QDateTime();
  // A missing or unreadable time means "not yet" only while the step is not reached. A message
  // whose status is "read" but which has no readAt shows "time unavailable" instead.
  if (!at.isValid()) return reached ? texts.timeUnavailable() : texts.notYet();
  return mediumDate(texts.languageCode(), at) + QStringLiteral(", ") +
         chat_display::messageBubbleTime(texts, text, clock);
}

// ---- Status row.

MessageInfoStatusRow::MessageInfoStatusRow(const QString &identity, const QString &icon, bool reached, bool highlight,
                                           QWidget *parent)
    : QWidget(parent), reached_(reached), highlight_(highlight), label_(plainLabel()), time_(plainLabel()) {
  // The identity doubles as the object name, by which MessageInfoDialog::row() finds the row.
  setObjectName(identity);
  auto *row = new QHBoxLayout(this);
  row->setContentsMargins(18, 17, 18, 17);
  row->setSpacing(0);
  const bool read = highlighted();
  // Captures only the two flags and asks for the theme on each call, so the scheme colours follow
  // a theme change; the blue of a highlighted row is fixed.
  row->addWidget(new ThemedIcon(icon, 26, [read, reached] {
    const ColorScheme &s = VemtorTheme::current().scheme;
    return read ? QColor(0xFF34B7F1) : reached ? s.primary : withOpacity(s.onSurfaceVariant, 0.55);
  }));
  row->addSpacing(14);
  applyTextStyle(label_, &AppTypography::cardTitle);
  row->addWidget(label_);
  row->addSpacing(16);
  time_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  time_->setWordWrap(true);
  applyTextStyle(time_, &AppTypography::bodySmall, TextTone::muted);
  // The stretch gives the time all the width the label leaves, and a long one wraps there.
  row->addWidget(time_, 1);
}

void MessageInfoStatusRow::setTexts(const QString &label, const QString &time) {
  label_->setText(label);
  time_->setText(time);
  setAccessibleName(label + QStringLiteral(": ") + time);
}

QString MessageInfoStatusRow::label() const { return label_->text(); }
QString MessageInfoStatusRow::timeText() const { return time_->text(); }

// ---- Dialog.

MessageInfoDialog::MessageInfoDialog(ChatMessage message, QWidget *parent)
    : QDialog(parent),
      message_(std::move(message)),
      title_(plainLabel()),
      close_(new ChatIconButton(QStringLiteral("close"))),
      chip_(new DateChip) {
  setObjectName(QStringLiteral("messageInfoDialog"));
  setModal(true);
  keepDialogOnScreen(this, DialogKind::MessageInfo);
  auto *column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  auto *header = new QHBoxLayout;
  header->setContentsMargins(18, 12, 8, 12);
  applyTextStyle(title_, &AppTypography::sectionTitle);
  header->addWidget(title_, 1);
  connect(close_, &QToolButton::clicked, this, &QDialog::reject);
  header->addWidget(close_);
  column->addLayout(header);
  column->addWidget(new Divider);

  // Made with their parents, so the texts in scope are found while they are built.
  auto *scroll = new QScrollArea(this);
  // The wheel and the bar scroll it; Tab goes through what it holds, not through the area.
  scrollOnlyToControls(scroll);
  auto *body = new QWidget(scroll->viewport());
  body->setObjectName(QStringLiteral("messageInfoBody"));
  auto *bodyLayout = new QVBoxLayout(body);
  bodyLayout->setContentsMargins(0, 0, 0, 0);
  bodyLayout->setSpacing(0);
  auto *wallpaper = new WallpaperArea(body);
  auto *paper = new QVBoxLayout(wallpaper);
  paper->setContentsMargins(20, 22, 20, 24);
  paper->setSpacing(0);
  paper->addWidget(chip_, 0, Qt::AlignHCenter);
  paper->addSpacing(28);
  // Drawn as the user's own message, with star, selection and note left out whatever their state
  // in the chat.
  MessagePreviewLook look{.message = message_, .isMine = true, .isStarred = false, .isSelected = false, .note = {}};
  paper->addWidget(new MessageContextPreview(look, wallpaper));
  bodyLayout->addWidget(wallpaper);

  auto *cardArea = new QVBoxLayout;
  cardArea->setContentsMargins(20, 20, 20, 20);
  auto *card = new StatusCard;
  card->setParent(body);
  auto *rows = new QVBoxLayout(card);
  rows->setContentsMargins(0, 0, 0, 0);
  rows->setSpacing(1);
  const QString &status = message_.status;
  // The status "read" implies delivery, so such a message marks both rows as reached even with no
  // timestamps at all.
  const bool delivered =
      filled(message_.deliveredAt) || status == QLatin1String("delivered") || status == QLatin1String("read");
  const bool read = filled(message_.readAt) || status == QLatin1String("read");
  // The order sent, delivered, read must match the arrays in retranslate(), which pairs them with
  // the rows by index.
  rows_ = {
      new MessageInfoStatusRow(QStringLiteral("message-info-sent"), QStringLiteral("check"), true, false),
      new MessageInfoStatusRow(QStringLiteral("message-info-delivered"), QStringLiteral("done_all"), delivered, false),
      new MessageInfoStatusRow(QStringLiteral("message-info-read"), QStringLiteral("done_all"), read, true)};
  for (MessageInfoStatusRow *row : rows_) rows->addWidget(row);
  cardArea->addWidget(card);
  bodyLayout->addLayout(cardArea);

  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setWidget(body);
  column->addWidget(scroll, 1);
  // Texts come first: the title's height and the wrapped times enter the measurement.
  retranslate();
  fitToWindow();
}

void MessageInfoDialog::fitToWindow() {
  // 28 from the window's edges, 460 to 580 wide, as tall as the content up to 680.
  const QSize window = parentWidget() ? parentWidget()->window()->size() : QSize(1200, 800);
  // A window 600 wide gives 544, one 1200 wide stops at 580, and one 400 wide still gets 460.
  const int width = std::clamp(window.width() - 56, 460, 580);
  QWidget *body = findChild<QWidget *>(QStringLiteral("messageInfoBody"));
  // The header's top and bottom margins, the title between them and the 1-pixel divider below.
  const int header = 12 + title_->sizeHint().height() + 12 + 1;
  body->layout()->activate();
  // Wrapped text makes the height depend on the width, so the content is measured at the final
  // width, and the larger of that and the size hint counts. In a window 600 high the dialog is
  // then limited to 544; in one 200 high the limit is 240 rather than 144.
  const int content = std::max(body->layout()->totalHeightForWidth(width), body->layout()->totalSizeHint().height());
  // The scroll area's own frame and the card's bottom margin are outside the measured layout.
  setFixedSize(width, std::min({header + content + 22, 680, std::max(240, window.height() - 56)}));
}

// Null for an identity none of the rows has.
MessageInfoStatusRow *MessageInfoDialog::row(const QString &identity) const {
  for (MessageInfoStatusRow *row : rows_)
    if (row->objectName() == identity) return row;
  return nullptr;
}

QString MessageInfoDialog::dateChipText() const { return chip_->text(); }

// Only sets texts on existing widgets, so it can be repeated at will, but rows_ must already hold
// its three rows.
void MessageInfoDialog::retranslate() {
  const AppLocalizations &texts = AppLocalizations::of(this);
  setWindowTitle(texts.messageInfo());
  title_->setText(texts.messageInfo());
  close_->setLabel(standardCloseText());
  const QDateTime created = filled(message_.createdAt)
                                ? chat_display::parseChatTimestamp(*message_.createdAt, QTimeZone::systemTimeZone())
                                : QDateTime();
  chip_->setText(created.isValid() ? mediumDate(texts.languageCode(), created) : texts.timeUnavailable());
  const std::optional<QString> times[] = {message_.createdAt, message_.deliveredAt, message_.readAt};
  const QString labels[] = {texts.sent(), texts.delivered(), texts.read()};
  for (int i = 0; i < 3; ++i) rows_[i]->setTexts(labels[i], messageInfoTimestamp(texts, times[i], rows_[i]->reached()));
}

void MessageInfoDialog::changeEvent(QEvent *event) {
  if (event->type() == QEvent::LanguageChange) retranslate();
  QDialog::changeEvent(event);
}

// The message is taken by value, so it does not depend on the caller's copy while the coroutine is
// suspended. The awaited result is dropped, as the dialog offers nothing but closing.
QCoro::Task<> showMessageInfo(QWidget *context, ChatMessage message) {
  auto *dialog = new MessageInfoDialog(std::move(message), context);
  QCoro::Task<bool> closed = awaitDialog(dialog);
  co_await std::move(closed);
}
