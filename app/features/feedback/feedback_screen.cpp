/*
 * Shows submitted feedback as expandable cards and lets the user send a new entry. The loader runs
 * `load`, which fetches and parses the entries and passes them to `showEntries`; that updates the
 * cards or switches to the empty text. The send button runs `submit` through a step: it awaits the
 * dialog, posts the answer and loads the list again, while a failed post brings the dialog back
 * with the entered values. The screen can be destroyed during these waits, so `submit` holds a
 * guarded pointer and tests it before touching members again.
 */
#include "features/feedback/feedback_screen.h"

#include "core/errors.h"
#include "core/net/api_client.h"
#include "core/records/json_read.h"
#include "core/state/app_state.h"
#include "core/task_util.h"
#include "l10n/app_localizations.h"
#include "shared/await_dialog.h"
#include "shared/content_scroll_area.h"
#include "shared/dialog_layout.h"
#include "shared/labelled_field.h"
#include "shared/load_state_pages.h"
#include "shared/long_text.h"
#include "shared/message_bar.h"
#include "shared/page_header.h"
#include "shared/plain_text.h"
#include "shared/record_actions.h"
#include "shared/screen_loader.h"
#include "shared/step_controls.h"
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
// These are the values sent to the server; the dialog shows their humanized form and keeps the raw
// value as item data. The order here is also the order of the combo box, which the preselection by
// index relies on.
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
  // A status without an icon of its own, including an empty one, falls back to the general
  // feedback icon.
  return QStringLiteral("feedback_outlined");
}

}  // namespace

// ---- Dialog.

FeedbackDialog::FeedbackDialog(const std::optional<FeedbackResult> &entries, QWidget *parent)
    : QDialog(parent),
      category_(new QComboBox),
      rating_(new QComboBox),
      subject_(plainField()),
      message_(plainEditor()),
      submit_(new QPushButton(QStringLiteral("Submit"))) {
  setObjectName(QStringLiteral("feedbackDialog"));
  setWindowTitle(QStringLiteral("Send feedback"));
  // Without earlier entries the dialog starts at "experience" and 5 with blank texts. `submit`
  // passes the earlier entries after a failed post, so nothing has to be typed again.
  const FeedbackResult start = entries.value_or(FeedbackResult{QStringLiteral("experience"), 5, {}, {}});
  for (const QString &category : kCategories) category_->addItem(FeedbackScreen::humanize(category), category);
  // An unknown category gives index -1, which becomes 0 and selects "idea" instead of leaving the
  // box without a selection.
  category_->setCurrentIndex(qMax(0, kCategories.indexOf(start.category)));
  category_->setAccessibleName(QStringLiteral("Category"));
  for (int rating = 1; rating <= 5; ++rating) rating_->addItem(QStringLiteral("%1 / 5").arg(rating), rating);
  // The rating is brought into 1 to 5 before it becomes a zero-based index: 4 selects index 3, and
  // 9 is held at 5 and selects index 4.
  rating_->setCurrentIndex(qBound(1, start.rating, 5) - 1);
  rating_->setAccessibleName(QStringLiteral("Rating"));
  subject_->setAccessibleName(QStringLiteral("Subject"));
  subject_->setText(start.subject);
  message_->setAccessibleName(QStringLiteral("Feedback"));
  // A plain text editor would otherwise insert a tab character and trap the keyboard in the field.
  message_->setTabChangesFocus(true);
  message_->setPlainText(start.message);
  // The editor's height follows the font, between five and eight lines plus 24 pixels. With a line
  // spacing of 20 that is 124 to 184 pixels.
  const int line = message_->fontMetrics().lineSpacing();
  message_->setMinimumHeight(line * 5 + 24);
  message_->setMaximumHeight(line * 8 + 24);

  auto *content = new QWidget;
  QVBoxLayout *column = dialogFormColumn(content, 500, windowTitle());
  column->addWidget(labelledField(QStringLiteral("Category"), category_));
  column->addWidget(labelledField(QStringLiteral("Rating"), rating_));
  column->addWidget(labelledField(QStringLiteral("Subject"), subject_));
  column->addWidget(labelledField(QStringLiteral("Feedback"), message_));
  // The body takes its content's height up to 480 pixels; taller content, for instance with large
  // text, scrolls.
  QScrollArea *scroll = dialogScrollBody(content, 500 + 16, qMin(content->sizeHint().height(), 480));
  // Its fields are the stops of Tab; the area follows the focus.
  scroll->setFocusPolicy(Qt::NoFocus);

  // The button leads to `submit` rather than straight to `accept`, so the blank check cannot be
  // skipped by clicking.
  connect(submit_, &QPushButton::clicked, this, &FeedbackDialog::submit);
  formDialogLayout(this, DialogKind::Feedback, scroll, submit_);
}

// Reads the item data, not the visible labels, and trims both texts. The blank check and the
// request therefore see the same values: a subject of spaces counts as empty.
FeedbackResult FeedbackDialog::result() const {
  return FeedbackResult{category_->currentData().toString(), rating_->currentData().toInt(), subject_->text().trimmed(),
                        message_->toPlainText().trimmed()};
}

void FeedbackDialog::submit() {
  const FeedbackResult entered = result();
  // With a blank subject or message the dialog simply stays open and keeps what was entered.
  if (entered.subject.isEmpty() || entered.message.isEmpty()) return;
  accept();
}

QCoro::Task<std::optional<FeedbackResult>> FeedbackDialog::ask(QWidget *parent, std::optional<FeedbackResult> entries) {
  auto *dialog = new FeedbackDialog(entries, parent);
  // The answer is read from the dialog's fields through `result`, so it holds trimmed texts and
  // raw category values.
  auto read = [](const FeedbackDialog *d) { return std::optional<FeedbackResult>(d->result()); };
  QCoro::Task<std::optional<FeedbackResult>> answer = awaitDialog(dialog, read);
  co_return co_await std::move(answer);
}

// ---- Card.

FeedbackCard::FeedbackCard(const FeedbackEntry &entry, QWidget *parent)
    : PressableCard(parent),
      icon_(new ThemedIcon(statusIcon(entry.status), 24, icon_colour::primary)),
      title_(new LongText),
      subtitle_(plainLabel()),
      message_(new LongText) {
  setObjectName(QStringLiteral("feedbackCard"));
  setProperty("card", true);
  // A press on the card toggles the message, which starts hidden below.
  connect(this, &PressableCard::pressed, this, [this] { setExpanded(!isExpanded()); });
  auto *column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  auto *row = new QHBoxLayout;
  row->setContentsMargins(16, 12, 16, 12);
  row->setSpacing(16);
  row->addWidget(icon_);
  auto *texts = new QVBoxLayout;
  texts->setSpacing(2);
  title_->setBound(long_text::kTitleChars, long_text::kTitleLines);
  title_->label()->setObjectName(QStringLiteral("feedbackSubject"));
  applyTextStyle(title_->label(), &AppTypography::cardTitle);
  applyTextWeight(title_->label(), 900);
  texts->addWidget(title_);
  subtitle_->setObjectName(QStringLiteral("feedbackSubtitle"));
  subtitle_->setWordWrap(true);
  applyTextStyle(subtitle_, &AppTypography::footnote, TextTone::muted);
  texts->addWidget(subtitle_);
  row->addLayout(texts, 1);
  row->addWidget(new ThemedIcon(QStringLiteral("arrow_drop_down"), 24, icon_colour::muted));
  column->addLayout(row);
  message_->label()->setObjectName(QStringLiteral("feedbackMessage"));
  message_->label()->setTextInteractionFlags(Qt::TextSelectableByMouse);
  message_->label()->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  message_->setContentsMargins(16, 0, 16, 16);
  applyTextStyle(message_->label(), &AppTypography::bodyMedium);
  message_->hide();
  column->addWidget(message_);
  // The first fill uses the same method as later updates, so the texts and accessible names have
  // one source.
  setEntry(entry);
}

// Replaces the contents but leaves the message's visibility alone, so a card the user has opened
// stays open when its entry is updated.
void FeedbackCard::setEntry(const FeedbackEntry &entry) {
  icon_->setIconName(statusIcon(entry.status));
  title_->setText(entry.subject);
  subtitle_->setText(subtitleFor(entry));
  message_->setText(entry.message);
  message_->setTitle(entry.subject);
  setAccessibleName(long_text::lineOf(entry.subject));
  setAccessibleDescription(subtitle_->text());
}

// Joins the parts that are present. Category "bug", status "planned" and rating 4 with a readable
// date give "Bug · Planned · 4/5 · 3 May 2024"; without a rating the date follows the status
// directly. The date is the local day, which can differ from the day in the stored zone.
QString FeedbackCard::subtitleFor(const FeedbackEntry &entry) {
  QStringList parts{FeedbackScreen::humanize(entry.category), FeedbackScreen::humanize(entry.status)};
  if (entry.rating) parts.append(QStringLiteral("%1/5").arg(*entry.rating));
  const QDateTime created = QDateTime::fromString(entry.createdAt.trimmed(), Qt::ISODateWithMs);
  // An entry without a readable date ends with its rating, not with a separator.
  if (created.isValid()) parts.append(QLocale::c().toString(created.toLocalTime(), QStringLiteral("d MMM yyyy")));
  return parts.join(QStringLiteral(" · "));
}

QString FeedbackCard::subtitle() const { return subtitle_->text(); }
// Asks `isHidden` because `isVisible` is also false while the card or one of its parents is not
// shown; an opened card would then count as collapsed.
bool FeedbackCard::isExpanded() const { return !message_->isHidden(); }
void FeedbackCard::setExpanded(bool expanded) { message_->setVisible(expanded); }

// ---- Screen.

QString FeedbackScreen::humanize(const QString &value) {
  // A longer value the server sends shows its beginning, on one line, wherever it is shown.
  QStringList pieces = long_text::lineOf(value, long_text::kEntryChars).split(QLatin1Char('_'));
  // Doubled or outer underscores produce empty pieces, which have no first character to raise.
  // "in_review" becomes "In Review".
  for (QString &piece : pieces)
    if (!piece.isEmpty()) piece[0] = piece[0].toUpper();
  return pieces.join(QLatin1Char(' '));
}

// The header receives the member `onBack_`, since the parameter has already been moved from.
// `listPage_` must be initialised before `list_`, and `list_` before `cards_`, because each is
// passed to the next; the declaration order in the class decides this, not the order written here.
FeedbackScreen::FeedbackScreen(std::function<void()> onBack, bool compact, QWidget *parent)
    : QWidget(parent),
      onBack_(std::move(onBack)),
      compact_(compact),
      header_(new PageHeader(onBack_, PageHeader::Refresh::WithTooltip)),
      send_(new QPushButton),
      emptyText_(plainLabel()),
      listPage_(new QWidget),
      list_(new QVBoxLayout(listPage_)),
      cards_(list_) {
  setObjectName(QStringLiteral("feedbackScreen"));
  // The state may be missing, so `load` and `submit` test it before asking for the client.
  state_ = AppState::of(parent ? static_cast<QObject *>(parent) : this);
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);

  // The kit's header: where the title and "Send feedback" do not fit on one line (German at large
  // text in the smallest window), the button moves under the title instead of being cut.
  header_->backButton()->setObjectName(QStringLiteral("feedbackBack"));
  header_->refreshButton()->setObjectName(QStringLiteral("feedbackRefresh"));
  send_->setObjectName(QStringLiteral("feedbackSend"));
  setButtonVariant(send_, ButtonVariant::Filled);
  setThemedIcon(send_, QStringLiteral("add"), icon_colour::onPrimary, 20);
  // Sending goes through the kit's step: one dialog and one entry per press.
  changes_ = new RecordActions(QStringLiteral("feedback"), {}, this);
  pressThroughStep(
      send_, changes_, QStringLiteral("new"), [this] { return submit(); }, QStringLiteral("send feedback"));
  header_->addAction(send_);
  layout->addWidget(header_);

  // Loaded: the text for no entries, or the cards.
  auto *content = new QWidget;
  content_ = new QStackedLayout(content);
  emptyText_->setObjectName(QStringLiteral("feedbackBodyText"));
  emptyText_->setAlignment(Qt::AlignCenter);
  emptyText_->setWordWrap(true);
  emptyText_->setText(QStringLiteral("No feedback submitted yet."));
  applyTextStyle(emptyText_, &AppTypography::bodyMedium, TextTone::muted);
  list_->setContentsMargins(16, 16, 16, 16);
  list_->setSpacing(10);
  list_->addStretch(1);
  auto *scroll = contentScrollArea();
  scroll->setObjectName(QStringLiteral("feedbackList"));
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setWidget(listPage_);
  // The order of these two pages is fixed: `showEntries` selects index 0 for the empty text and 1
  // for the list.
  content_->addWidget(emptyText_);
  content_->addWidget(scroll);
  body_ = new LoadStatePages(content, QStringLiteral("feedbackError"));
  layout->addWidget(body_, 1);
  loader_ = new ScreenLoader(
      body_, [this] { return load(); }, QStringLiteral("load feedback"));
  // Refreshing takes the same route as the first load at the end of the constructor.
  connect(header_, &PageHeader::refreshRequested, loader_, &ScreenLoader::start);

  // No language change event comes for the language already in use, so the first texts are set
  // here.
  retranslate();
  loader_->start();
}

void FeedbackScreen::retranslate() {
  const AppLocalizations &l10n = AppLocalizations::of(this);
  header_->setTitle(l10n.feedback());
  header_->retranslate();
  send_->setText(l10n.sendFeedback());
  send_->setAccessibleName(l10n.sendFeedback());
}

void FeedbackScreen::changeEvent(QEvent *event) {
  if (event->type() == QEvent::LanguageChange) retranslate();
  QWidget::changeEvent(event);
}

QToolButton *FeedbackScreen::refreshButton() const { return header_->refreshButton(); }

bool FeedbackScreen::isLoading() const { return loader_->isLoading(); }
const std::optional<QString> &FeedbackScreen::error() const { return loader_->error(); }

// The order of the tests matters: `entries_` keeps the previous list until a load succeeds, so
// during a reload or after a failed one it may be filled although the list is not the current
// state.
QString FeedbackScreen::bodyState() const {
  if (isLoading()) return QStringLiteral("spinner");
  if (error()) return QStringLiteral("error");
  return entries_.isEmpty() ? QStringLiteral("empty") : QStringLiteral("list");
}

// Without an error this is the label for no entries, even while the list is on display.
QLabel *FeedbackScreen::bodyText() const { return error() ? body_->errorLabel() : emptyText_; }

void FeedbackScreen::showEntries(QList<FeedbackEntry> entries) {
  entries_ = std::move(entries);
  // Cards are matched to entries by id. A card that already exists gets the new contents through
  // `setEntry` instead of being rebuilt, which preserves its expanded state.
  cards_.show(
      entries_, [](const FeedbackEntry &entry) { return QString::number(entry.id); },
      [](const FeedbackEntry &entry) { return new FeedbackCard(entry); },
      [](FeedbackCard *card, const FeedbackEntry &entry) {
        card->setEntry(entry);
        return true;
      });
  content_->setCurrentIndex(entries_.isEmpty() ? 0 : 1);
}

namespace {

// The client is held by a guarded pointer because it may be gone by the time it is used. Throwing
// inside the coroutine makes a missing client reach the awaiting side in the same way as a failed
// request.
QCoro::Task<QList<FeedbackEntry>> fetchEntries(QPointer<ApiClient> api) {
  if (!api) throw AppError(QStringLiteral("Not signed in."));
  // Asks for up to 100 entries in one request; no further page is fetched.
  const QueryMap firstPage{{QStringLiteral("per_page"), QStringLiteral("100")}};
  const JsonObject answer = co_await api->get(kFeedbackPath, firstPage);
  co_return readEntries(answer);
}

}  // namespace

QCoro::Task<> FeedbackScreen::load() {
  QCoro::Task<QList<FeedbackEntry>> request = fetchEntries(state_ ? state_->api() : nullptr);
  // The entries are replaced through this callback, not after the wait, so `load` itself touches
  // no member once it has resumed.
  std::function<void(QList<FeedbackEntry>)> show = [this](QList<FeedbackEntry> entries) {
    showEntries(std::move(entries));
  };
  QCoro::Task<> loading = loader_->run(std::move(request), std::move(show));
  co_await std::move(loading);
}

// Repeats dialog and request until the post succeeds, the user gives up or the screen or client is
// gone. `entries` is empty in the first round and carries the last input in later ones.
QCoro::Task<> FeedbackScreen::submit() {
  QPointer<FeedbackScreen> self(this);
  std::optional<FeedbackResult> entries;
  while (true) {
    const std::optional<FeedbackResult> result = co_await FeedbackDialog::ask(this, entries);
    // `self` must be tested before `state_` is read, because the screen may have been destroyed
    // while the dialog was open.
    if (!result || !self) co_return;
    // The client is fetched anew in each round, since it may have changed while the dialog was
    // open. Without one the flow ends with no message.
    QPointer<ApiClient> api = state_ ? state_->api() : nullptr;
    if (!api) co_return;
    QJsonObject body;
    body.insert(QStringLiteral("category"), result->category);
    body.insert(QStringLiteral("rating"), result->rating);
    body.insert(QStringLiteral("subject"), result->subject);
    body.insert(QStringLiteral("message"), result->message);
    try {
      // Only the post is inside the try block. If the reload below were included, its failure
      // would offer the dialog again for an entry that was already taken, and submitting it would
      // create a duplicate.
      co_await api->post(kFeedbackPath, body);
    } catch (const std::exception &failure) {
      // Nothing was taken: offer the dialog again with what was entered.
      if (!self) co_return;
      MessageBar::show(this, errorText(failure));
      // Keeps the input for the next round, where `ask` fills the dialog with it.
      entries = result;
      continue;
    }
    if (!self) co_return;
    // The reload is awaited first, so the confirmation appears once it has finished. The wait can
    // again outlast the screen, hence the second test of `self`.
    co_await load();
    if (self) MessageBar::show(this, QStringLiteral("Feedback submitted."));
    co_return;
  }
}
