#include "features/feedback/feedback_screen.h"

#include "core/errors.h"
#include "core/net/api_client.h"
#include "core/records/json_read.h"
#include "core/state/app_state.h"
#include "core/task_util.h"
#include "l10n/app_localizations.h"
#include "shared/await_dialog.h"
#include "shared/busy_spinner.h"
#include "shared/dialog_layout.h"
#include "shared/labelled_field.h"
#include "shared/message_bar.h"
#include "shared/round_icon_button.h"
#include "shared/themed_icon.h"
#include "theme/text_style_rules.h"
#include "theme/theme.h"

#include <QComboBox>
#include <QDateTime>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedLayout>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString kFeedbackPath = QStringLiteral("/feedback");
const QStringList kCategories = {QStringLiteral("idea"), QStringLiteral("bug"), QStringLiteral("experience"),
                                 QStringLiteral("other")};

// A missing "data" is no entries; a "data" that is not a list or an entry that is not an object
// fails the load.
QList<FeedbackEntry> readEntries(const JsonObject &answer) {
  return json_read::Reader(answer).strictList<FeedbackEntry>(QLatin1StringView("data"), &FeedbackEntry::fromJson);
}

QString statusIcon(const QString &status) {
  if (status == QLatin1StringView("planned")) return QStringLiteral("event_available");
  if (status == QLatin1StringView("resolved")) return QStringLiteral("check_circle");
  if (status == QLatin1StringView("dismissed")) return QStringLiteral("cancel");
  if (status == QLatin1StringView("reviewing")) return QStringLiteral("visibility_outlined");
  return QStringLiteral("feedback_outlined");
}

}  // namespace

// ---- Dialog.

FeedbackDialog::FeedbackDialog(const std::optional<FeedbackResult> &entries, QWidget *parent)
    : QDialog(parent),
      category_(new QComboBox),
      rating_(new QComboBox),
      subject_(new QLineEdit),
      message_(new QPlainTextEdit),
      submit_(new QPushButton(QStringLiteral("Submit"))) {
  setObjectName(QStringLiteral("feedbackDialog"));
  setWindowTitle(QStringLiteral("Send feedback"));
  const FeedbackResult start = entries.value_or(FeedbackResult{QStringLiteral("experience"), 5, {}, {}});
  for (const QString &category : kCategories) category_->addItem(FeedbackScreen::humanize(category), category);
  category_->setCurrentIndex(qMax(0, kCategories.indexOf(start.category)));
  category_->setAccessibleName(QStringLiteral("Category"));
  for (int rating = 1; rating <= 5; ++rating) rating_->addItem(QStringLiteral("%1 / 5").arg(rating), rating);
  rating_->setCurrentIndex(qBound(1, start.rating, 5) - 1);
  rating_->setAccessibleName(QStringLiteral("Rating"));
  subject_->setAccessibleName(QStringLiteral("Subject"));
  subject_->setText(start.subject);
  message_->setAccessibleName(QStringLiteral("Feedback"));
  message_->setPlainText(start.message);
  const int line = message_->fontMetrics().lineSpacing();
  message_->setMinimumHeight(line * 5 + 24);
  message_->setMaximumHeight(line * 8 + 24);

  auto *content = new QWidget;
  content->setFixedWidth(500);
  auto *column = new QVBoxLayout(content);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(10);
  auto *title = new QLabel(windowTitle());
  applyTextStyle(title, &AppTypography::screenTitle);
  column->addWidget(title);
  column->addWidget(labelledField(QStringLiteral("Category"), category_));
  column->addWidget(labelledField(QStringLiteral("Rating"), rating_));
  column->addWidget(labelledField(QStringLiteral("Subject"), subject_));
  column->addWidget(labelledField(QStringLiteral("Feedback"), message_));
  QScrollArea *scroll = dialogScrollBody(content, 500 + 4, qMin(content->sizeHint().height(), 480));

  auto *cancel = new QPushButton(QStringLiteral("Cancel"));
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(submit_, &QPushButton::clicked, this, &FeedbackDialog::submit);
  QHBoxLayout *buttons = dialogButtonRow({.secondary = {cancel}, .primary = submit_});
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(24, 20, 24, 20);
  layout->setSpacing(16);
  layout->addWidget(scroll, 1);
  layout->addLayout(buttons);
}

FeedbackResult FeedbackDialog::result() const {
  return FeedbackResult{category_->currentData().toString(), rating_->currentData().toInt(), subject_->text().trimmed(),
                        message_->toPlainText().trimmed()};
}

void FeedbackDialog::submit() {
  const FeedbackResult entered = result();
  if (entered.subject.isEmpty() || entered.message.isEmpty()) return;
  accept();
}

QCoro::Task<std::optional<FeedbackResult>> FeedbackDialog::ask(QWidget *parent, std::optional<FeedbackResult> entries) {
  auto *dialog = new FeedbackDialog(entries, parent);
  auto read = [](const FeedbackDialog *d) { return std::optional<FeedbackResult>(d->result()); };
  QCoro::Task<std::optional<FeedbackResult>> answer = awaitDialog(dialog, read);
  co_return co_await std::move(answer);
}

// ---- Card.

FeedbackCard::FeedbackCard(const FeedbackEntry &entry, QWidget *parent)
    : QFrame(parent), subtitle_(new QLabel(subtitleFor(entry))), message_(new QLabel(entry.message)) {
  setObjectName(QStringLiteral("feedbackCard"));
  setProperty("card", true);
  setCursor(Qt::PointingHandCursor);
  setAccessibleName(entry.subject);
  auto *column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  auto *row = new QHBoxLayout;
  row->setContentsMargins(16, 12, 16, 12);
  row->setSpacing(16);
  row->addWidget(new ThemedIcon(statusIcon(entry.status), 24, icon_colour::primary));
  auto *texts = new QVBoxLayout;
  texts->setSpacing(2);
  auto *title = new QLabel(entry.subject);
  title->setObjectName(QStringLiteral("feedbackSubject"));
  title->setWordWrap(true);
  applyTextStyle(title, &AppTypography::cardTitle);
  applyTextWeight(title, 900);
  texts->addWidget(title);
  subtitle_->setObjectName(QStringLiteral("feedbackSubtitle"));
  subtitle_->setWordWrap(true);
  applyTextStyle(subtitle_, &AppTypography::footnote, TextTone::muted);
  texts->addWidget(subtitle_);
  row->addLayout(texts, 1);
  row->addWidget(new ThemedIcon(QStringLiteral("arrow_drop_down"), 24, icon_colour::muted));
  column->addLayout(row);
  message_->setObjectName(QStringLiteral("feedbackMessage"));
  message_->setWordWrap(true);
  message_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  message_->setContentsMargins(16, 0, 16, 16);
  message_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  applyTextStyle(message_, &AppTypography::bodyMedium);
  message_->hide();
  column->addWidget(message_);
}

QString FeedbackCard::subtitleFor(const FeedbackEntry &entry) {
  QStringList parts{FeedbackScreen::humanize(entry.category), FeedbackScreen::humanize(entry.status)};
  if (entry.rating) parts.append(QStringLiteral("%1/5").arg(*entry.rating));
  const QDateTime created = QDateTime::fromString(entry.createdAt.trimmed(), Qt::ISODateWithMs);
  parts.append(created.isValid() ? QLocale::c().toString(created.toLocalTime(), QStringLiteral("d MMM yyyy"))
                                 : QString());
  return parts.join(QStringLiteral(" · "));
}

QString FeedbackCard::subtitle() const { return subtitle_->text(); }
bool FeedbackCard::isExpanded() const { return !message_->isHidden(); }
void FeedbackCard::setExpanded(bool expanded) { message_->setVisible(expanded); }

void FeedbackCard::mouseReleaseEvent(QMouseEvent *event) {
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) setExpanded(!isExpanded());
  QFrame::mouseReleaseEvent(event);
}

// ---- Screen.

QString FeedbackScreen::humanize(const QString &value) {
  QStringList pieces = value.split(QLatin1Char('_'));
  for (QString &piece : pieces)
    if (!piece.isEmpty()) piece[0] = piece[0].toUpper();
  return pieces.join(QLatin1Char(' '));
}

FeedbackScreen::FeedbackScreen(std::function<void()> onBack, bool compact, QWidget *parent)
    : QWidget(parent),
      onBack_(std::move(onBack)),
      compact_(compact),
      title_(new QLabel),
      back_(roundIconButton(QStringLiteral("arrow_back"))),
      refresh_(roundIconButton(QStringLiteral("refresh"))),
      send_(new QPushButton),
      spinner_(new QWidget),
      bodyText_(new QLabel),
      listPage_(new QWidget) {
  setObjectName(QStringLiteral("feedbackScreen"));
  state_ = AppState::of(parent ? static_cast<QObject *>(parent) : this);
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);

  auto *header = new QHBoxLayout;
  header->setContentsMargins(8, 8, 0, 8);
  header->setSpacing(0);
  back_->setObjectName(QStringLiteral("feedbackBack"));
  back_->setVisible(bool(onBack_));
  connect(back_, &QToolButton::clicked, this, [this] {
    if (onBack_) onBack_();
  });
  header->addWidget(back_);
  header->addSpacing(8);
  title_->setObjectName(QStringLiteral("feedbackTitle"));
  applyTextStyle(title_, &AppTypography::screenTitle);
  header->addWidget(title_, 1);
  refresh_->setObjectName(QStringLiteral("feedbackRefresh"));
  connect(refresh_, &QToolButton::clicked, this, [this] { runDetached(load(), QStringLiteral("load feedback")); });
  header->addWidget(refresh_);
  send_->setObjectName(QStringLiteral("feedbackSend"));
  setButtonVariant(send_, ButtonVariant::Filled);
  setThemedIcon(send_, QStringLiteral("add"), icon_colour::onPrimary, 20);
  connect(send_, &QPushButton::clicked, this, [this] { runDetached(submit(), QStringLiteral("send feedback")); });
  header->addWidget(send_);
  header->addSpacing(12);
  layout->addLayout(header);

  body_ = new QStackedLayout;
  auto *spinnerColumn = new QVBoxLayout(spinner_);
  spinnerColumn->addWidget(new BusySpinner(36), 0, Qt::AlignCenter);
  bodyText_->setObjectName(QStringLiteral("feedbackBodyText"));
  bodyText_->setAlignment(Qt::AlignCenter);
  bodyText_->setWordWrap(true);
  applyTextStyle(bodyText_, &AppTypography::bodyMedium, TextTone::muted);
  list_ = new QVBoxLayout(listPage_);
  list_->setContentsMargins(16, 16, 16, 16);
  list_->setSpacing(10);
  auto *scroll = new QScrollArea;
  scroll->setObjectName(QStringLiteral("feedbackList"));
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setWidget(listPage_);
  body_->addWidget(spinner_);
  body_->addWidget(bodyText_);
  body_->addWidget(scroll);
  layout->addLayout(body_, 1);

  retranslate();
  render();
  runDetached(load(), QStringLiteral("load feedback"));
}

void FeedbackScreen::retranslate() {
  const AppLocalizations &l10n = AppLocalizations::of(this);
  title_->setText(l10n.feedback());
  back_->setToolTip(l10n.back());
  back_->setAccessibleName(l10n.back());
  refresh_->setToolTip(l10n.refresh());
  refresh_->setAccessibleName(l10n.refresh());
  send_->setText(l10n.sendFeedback());
  send_->setAccessibleName(l10n.sendFeedback());
}

void FeedbackScreen::changeEvent(QEvent *event) {
  if (event->type() == QEvent::LanguageChange) retranslate();
  QWidget::changeEvent(event);
}

QString FeedbackScreen::bodyState() const {
  if (loading_) return QStringLiteral("spinner");
  if (error_) return QStringLiteral("error");
  return entries_.isEmpty() ? QStringLiteral("empty") : QStringLiteral("list");
}

void FeedbackScreen::render() {
  if (loading_) {
    body_->setCurrentWidget(spinner_);
    return;
  }
  if (error_ || entries_.isEmpty()) {
    bodyText_->setText(error_ ? *error_ : QStringLiteral("No feedback submitted yet."));
    body_->setCurrentWidget(bodyText_);
    return;
  }
  for (FeedbackCard *card : std::as_const(cards_)) {
    card->hide();
    card->deleteLater();
  }
  cards_.clear();
  while (QLayoutItem *item = list_->takeAt(0)) delete item;
  for (const FeedbackEntry &entry : std::as_const(entries_)) {
    auto *card = new FeedbackCard(entry);
    cards_.append(card);
    list_->addWidget(card);
  }
  list_->addStretch(1);
  body_->setCurrentIndex(2);
}

QCoro::Task<> FeedbackScreen::load() {
  QPointer<FeedbackScreen> self(this);
  QPointer<ApiClient> api = state_ ? state_->api() : nullptr;
  const quint64 generation = ++loadGeneration_;
  loading_ = true;
  error_.reset();
  render();
  try {
    if (!api) throw AppError(QStringLiteral("Not signed in."));
    const QueryMap firstPage{{QStringLiteral("per_page"), QStringLiteral("100")}};
    const JsonObject answer = co_await api->get(kFeedbackPath, firstPage);
    const QList<FeedbackEntry> entries = readEntries(answer);
    // A load that a newer one overtook would bring back older data.
    if (!self || generation != loadGeneration_) co_return;
    entries_ = entries;
  } catch (const std::exception &failure) {
    if (!self || generation != loadGeneration_) co_return;
    error_ = errorText(failure);
  }
  loading_ = false;
  render();
}

QCoro::Task<> FeedbackScreen::submit() {
  QPointer<FeedbackScreen> self(this);
  std::optional<FeedbackResult> entries;
  while (true) {
    const std::optional<FeedbackResult> result = co_await FeedbackDialog::ask(this, entries);
    if (!result || !self) co_return;
    QPointer<ApiClient> api = state_ ? state_->api() : nullptr;
    if (!api) co_return;
    QJsonObject body;
    body.insert(QStringLiteral("category"), result->category);
    body.insert(QStringLiteral("rating"), result->rating);
    body.insert(QStringLiteral("subject"), result->subject);
    body.insert(QStringLiteral("message"), result->message);
    try {
      co_await api->post(kFeedbackPath, body);
    } catch (const std::exception &failure) {
      // Nothing was taken: offer the dialog again with what was entered.
      if (!self) co_return;
      MessageBar::show(this, errorText(failure));
      entries = result;
      continue;
    }
    if (!self) co_return;
    co_await load();
    if (self) MessageBar::show(this, QStringLiteral("Feedback submitted."));
    co_return;
  }
}
