/*
 * Lays out one chat message as a bubble and answers the pointer from named rectangles. build()
 * takes the options, makes or updates the attachment and the cards, and voids the kept width so
 * that the next layout() measures again. layout() collects the pieces top to bottom, settles the
 * content width, places them and fills rects_, which hit tests, tooltips, clicks and menus read.
 * Repaints are asked of the host through changed(); the user's choices leave through the callbacks
 * in the options.
 */
#include "features/chat/thread/message_bubble.h"

#include "core/state/app_state.h"
#include "core/task_util.h"
#include "features/chat/actions/message_action_overlay.h"
#include "features/chat/common/chat_display.h"
#include "features/chat/media/attachment_preview.h"
#include "features/chat/thread/chat_accessible_texts.h"
#include "features/chat/thread/message_bubble_cards.h"
#include "features/chat/thread/message_bubble_measures.h"
#include "l10n/app_localizations.h"
#include "l10n/app_localizations_scope.h"
#include "shared/full_text_view.h"
#include "shared/long_text.h"
#include "shared/popup_placement.h"
#include "shared/reaction_picker.h"
#include "theme/theme.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QMenu>

using bubble_rules::DeliveryMark;
using bubble_rules::MetaPlacement;
namespace measure = bubble_measures;

namespace {

// The meta line's pieces, measured with the meta font.
struct MetaPieces {
  QString edited;
  QString time;
  DeliveryMark mark = DeliveryMark::None;
  QString retry;  // the retry pill's label
};

qreal retryPillWidth(const QFont &font, const QString &label) {
  QFont bold = font;
  bold.setWeight(QFont::DemiBold);
  // A fixed 31 around the demi-bold label. Both the meta line's size and the "retry" rectangle
  // come from this function, so they agree.
  return 6 + 14 + 3 + QFontMetricsF(bold).horizontalAdvance(label) + 8;
}

QSizeF metaSize(const MetaPieces &m, const QFont &font) {
  QFont italic = font;
  italic.setItalic(true);
  const QFontMetricsF metrics(font);
  qreal w = 0;
  int pieces = 0;
  // Only pieces with something to show are counted, as the gaps stand between pieces: an edited
  // mark, a time and a delivery mark make three pieces and two gaps.
  if (measure::hasText(m.edited)) w += QFontMetricsF(italic).horizontalAdvance(m.edited), ++pieces;
  if (measure::hasText(m.time)) w += metrics.horizontalAdvance(m.time), ++pieces;
  if (m.mark == DeliveryMark::Retry)
    w += retryPillWidth(font, m.retry), ++pieces;
  else if (m.mark != DeliveryMark::None)
    w += measure::kMarkIcon, ++pieces;
  if (pieces > 1) w += measure::kMetaGap * (pieces - 1);
  // Rounded up, so turning the size into whole pixels later takes nothing off a piece. The 20 is
  // the retry pill's height in layout().
  return {std::ceil(w),
          std::ceil(qMax<qreal>(metrics.height(), m.mark == DeliveryMark::Retry ? 20 : measure::kMarkIcon))};
}

// `text` with its line ends as the breaks a text layout keeps (it runs "\n" into the next line).
QString withLineBreaks(QString text) {
  // The pair goes first and as a whole; the loop below would turn it into two separators and so
  // add an empty line.
  text.replace(QStringLiteral("\r\n"), QString(QChar::LineSeparator));
  for (QChar &c : text)
    if (c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QChar::ParagraphSeparator) c = QChar::LineSeparator;
  return text;
}

// The picker's choice, handed on only when one was made.
QCoro::Task<> pickReaction(QPointer<QWidget> context, std::function<void(const QString &)> onReact) {
  // The QPointer reads null once the widget is destroyed. Both arguments are held by value because
  // the menu handler that starts this does not wait for the picker.
  if (!context) co_return;
  const std::optional<QString> chosen = co_await showReactionPicker(context);
  if (chosen && onReact) onReact(*chosen);
}

}  // namespace

void useBubblesForMessagePreviews() {
  // Later calls change nothing: the factory is set once for the process.
  static bool installed = false;
  if (installed) return;
  installed = true;
  setMessagePreviewItemFactory([](ChatThreadItemHost *host, const MessagePreviewLook &look) {
    const AppState *state = AppState::of(host->hostWidget());
    MessageBubbleOptions o;
    o.api = state ? state->api() : nullptr;
    o.message = look.message;
    o.isMine = look.isMine;
    o.isStarred = look.isStarred;
    o.isSelected = look.isSelected;
    o.note = look.note;
    // Without an app state the preview has no api, and read receipts count as enabled.
    o.readReceiptsEnabled = !state || state->preferences().current().readReceiptsEnabled;
    // Leaves out the checkbox, the buttons and the "Show all" row, and keeps the bubble from
    // answering the pointer.
    o.previewOnly = true;
    return std::unique_ptr<ChatThreadItem>(std::make_unique<MessageBubble>(host, std::move(o)));
  });
}

// The bubble is no QObject, so context_ stands in for one: it is the attachment's parent and the
// receiver of the connections whose handlers capture `this`, which end when it is destroyed.
MessageBubble::MessageBubble(ChatThreadItemHost *host, MessageBubbleOptions options)
    : ChatThreadItem(host), options_(std::move(options)), context_(std::make_unique<QObject>()) {
  build();
}

MessageBubble::~MessageBubble() {
  // The menu is a child of the host widget and would outlive the bubble. It is deleted later, not
  // at once, because a chosen reaction may destroy this bubble while the menu's own signal is
  // still being handled.
  if (reactMenu_) reactMenu_->deleteLater();
}

// Brings the parts in line with the options. An attachment or card that still fits is updated in
// place, so a change such as a new star does not replace the picture it holds.
void MessageBubble::build() {
  const ChatMessage &m = options_.message;
  if (m.hasAttachment()) {
    if (attachment_) {
      attachment_->setMessage(m);
    } else {
      attachment_ = new AttachmentPreview(options_.api, m, context_.get());
      QObject::connect(attachment_, &AttachmentPreview::changed, context_.get(), [this] { changed(); });
    }
  } else if (attachment_) {
    // Deleting the child also takes it out of context_ and ends its connections.
    delete attachment_;
    attachment_ = nullptr;
  }
  // True when there is a card whose picture has the wanted address. A missing picture and a
  // missing or blank address both count as empty, so a card without a picture is kept for a
  // message without one; with no card the answer is false.
  const auto samePicture = [](const auto &card, const std::optional<QString> &url) {
    const QString wanted = url.value_or(QString()).trimmed();
    const QString held = card && card->picture() ? card->picture()->url() : QString();
    return card && held == wanted;
  };
  if (!m.linkPreview) {
    link_.reset();
  } else if (!samePicture(link_, m.linkPreview->imageUrl)) {
    link_ = std::make_unique<LinkPreviewCard>(options_.api, m, context_.get());
    if (link_->picture())
      QObject::connect(link_->picture(), &CardPicture::changed, context_.get(), [this] {
        // Uses the device ratio of the last layout, and runs before the repaint is asked for so
        // that the repaint finds the picture prepared.
        link_->preparePicture(style_.dpr);
        changed();
      });
  } else {
    // Same picture, perhaps other words: the card stays and takes the new preview.
    link_->setPreview(*m.linkPreview);
  }
  if (!m.location) {
    location_.reset();
  } else if (!samePicture(location_, m.location->mapPreviewUrl)) {
    location_ = std::make_unique<LocationPreviewCard>(options_.api, m, context_.get());
    if (location_->picture())
      QObject::connect(location_->picture(), &CardPicture::changed, context_.get(), [this] {
        location_->preparePicture(style_.dpr);
        changed();
      });
  } else {
    location_->setLocation(*m.location);
  }
  const long_text::Beginning shown = bubble_rules::shownText(m);
  // This may be only the beginning of the body; cut_ tells that more follows and brings the "Show
  // all" row.
  shown_ = shown.text;
  cut_ = shown.cut;
  // No real width equals -1, so the next layout() cannot return the kept height.
  width_ = -1;
}

// Until layout() runs again, the rectangles and the height still describe the former message. The
// host is not asked for that layout here, so the caller has to see to it.
void MessageBubble::setOptions(MessageBubbleOptions options) {
  options_ = std::move(options);
  build();
}

// Passes by build() and leaves the kept width alone: a progress step costs a repaint, not a new
// layout.
void MessageBubble::setUploadProgress(std::optional<double> progress) {
  options_.message = options_.message.copyWith({.uploadProgress = progress});
  if (attachment_) attachment_->setMessage(options_.message);
  changed();
}

void MessageBubble::changed() {
  if (host()) host()->itemChanged(this);
}

QString MessageBubble::key() const { return keyOf(options_.message.id); }

QString MessageBubble::keyOf(qint64 id) { return QStringLiteral("message-%1").arg(id); }

DeliveryMark MessageBubble::deliveryMark() const {
  // A bubble without a meta line reports no mark. The placement is that of the last layout.
  if (placement_ == MetaPlacement::None) return DeliveryMark::None;
  return bubble_rules::deliveryMark(options_.message, options_.isMine, options_.readReceiptsEnabled);
}

QRect MessageBubble::partRect(const QString &part) const { return rects_.value(part); }

QStringList MessageBubble::parts() const {
  QStringList names = rects_.keys();
  names.sort();
  return names;
}

// Works in three steps: measure the pieces for their natural widths, fix the content width and
// place them in content coordinates, then shift them into the item and add what stands around the
// bubble.
int MessageBubble::layout(int width) {
  QWidget *widget = host() ? host()->hostWidget() : nullptr;
  const BubbleStyle style = BubbleStyle::of(widget);
  const AppLocalizations &texts = AppLocalizations::of(widget);
  // Laid out again only for another width, theme, text size or language.
  if (width == width_ && style.dark == style_.dark && style.text == style_.text && style.dpr == style_.dpr &&
      texts.languageCode() == language_)
    return height_;
  width_ = width;
  style_ = style;
  language_ = texts.languageCode();
  // Emptied first, so a part that the new layout leaves out can no longer be hit.
  rects_.clear();
  chipRects_.clear();

  const ChatMessage &m = options_.message;
  const bool deleted = m.isDeletedForEveryone;
  // The labels are kept as copies, since a language change replaces the table they come from.
  forwarded_ = texts.forwarded();
  deletedLabel_ = texts.deletedMessage();
  retryLabel_ = texts.retry();
  showAllLabel_ = texts.showAll();
  reactLabel_ = texts.react();
  actionsLabel_ = texts.messageActions();
  // Only the zone matters for a time of day; the current time is not asked for.
  time_ = chat_display::messageBubbleTime(texts, m.createdAt, chat_display::ChatClock{{}, chat_display::systemZone()});
  placement_ = bubble_rules::metaPlacement(m, options_.isMine, time_);
  note_ = long_text::lineOf(options_.note.value_or(QString())).trimmed();
  chips_ = bubble_rules::reactionChips(m.reactions);

  const bool actions = !options_.previewOnly && bubble_rules::offersActions(m);
  const int checkbox = options_.selectionMode && !options_.previewOnly ? kCheckboxArea : 0;
  const int buttons = actions ? 2 * kButtonSize + kButtonGap + 6 : 0;
  // The bubble gets what the checkbox, the two buttons and a spare 8 leave of the width, at most
  // kMaxWidth. The floor of 120 wins even when less room is left.
  const int maxBubble = qMax(120, qMin(bubble_rules::kMaxWidth, width - checkbox - buttons - 8));
  const QSize margin = bubble_rules::innerMargin(m);
  const int maxContent = maxBubble - 2 * margin.width();

  MetaPieces meta;
  if (placement_ != MetaPlacement::None) {
    if (m.wasEdited()) meta.edited = QStringLiteral("Edited");
    meta.time = time_;
    meta.mark = bubble_rules::deliveryMark(m, options_.isMine, options_.readReceiptsEnabled);
    meta.retry = retryLabel_;
  }
  // A default QSize is -1 by -1, not zero. The uses below check the placement first or, as for the
  // "Show all" row, take a maximum that the -1 cannot win.
  metaSize_ = placement_ == MetaPlacement::None ? QSize() : metaSize(meta, style.meta).toSize();

  // The pieces top to bottom, each with its height and natural width; placed once the content
  // width is known.
  struct Piece {
    QString name;
    qreal height;
    // 0 for the first piece, so only the bubble's inner margin stands above it.
    qreal gapBefore;
  };
  QList<Piece> pieces;
  qreal contentWidth = 0;
  QFont italicMeta = style.meta;
  italicMeta.setItalic(true);
  QFont italicText = style.text;
  italicText.setItalic(true);

  if (m.wasForwarded() && !deleted) {
    contentWidth = qMax(contentWidth, 14 + 4 + QFontMetricsF(italicMeta).horizontalAdvance(forwarded_));
    pieces.append({QStringLiteral("forwarded"), QFontMetricsF(italicMeta).height(), 0});
  }
  if (m.replyTo) {
    // Both stand on one line: only a line's worth of them is measured.
    quoteName_ = long_text::lineOf(m.replyTo->sender.name);
    quoteText_ = long_text::lineOf(chat_display::messagePreview(*m.replyTo, &texts));
    const qreal w = measure::kQuoteBar + 8 +
                    qMax(QFontMetricsF(style.semiBold).horizontalAdvance(quoteName_),
                         QFontMetricsF(style.small).horizontalAdvance(quoteText_)) +
                    8;
    // A longer quote does not widen the bubble past its limit; its two lines are elided when the
    // pieces are placed.
    contentWidth = qMax(contentWidth, qMin<qreal>(w, maxContent));
    const qreal h = qMax<qreal>(measure::kQuoteBarHeight,
                                QFontMetricsF(style.semiBold).height() + QFontMetricsF(style.small).height()) +
                    8;
    pieces.append({QStringLiteral("quote"), h, pieces.isEmpty() ? 0.0 : 4.0});
  }
  bool textAbove = false;
  text_.reset();
  // Deletion is asked first: the label takes the place of any text the message still holds.
  if (deleted) {
    const qreal w = 16 + 6 + QFontMetricsF(italicText).horizontalAdvance(deletedLabel_);
    contentWidth = qMax(contentWidth, qMin<qreal>(w, maxContent));
    pieces.append({QStringLiteral("deleted"), QFontMetricsF(italicText).height(), pieces.isEmpty() ? 0.0 : 6.0});
    textAbove = true;
  } else if (!shown_.isEmpty()) {
    // The text's beginning wraps in the widest content; the inline meta follows on its last row
    // (the last line, or "Show all" under a text that goes on) when it fits there (after two
    // blanks), else on a line of its own.
    text_ = std::make_unique<QTextLayout>(withLineBreaks(shown_), style.text);
    QTextOption option;
    // A word longer than the row, such as a long address, is broken inside instead of running out
    // of the bubble.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    text_->setTextOption(option);
    text_->setCacheEnabled(true);
    text_->beginLayout();
    qreal y = 0;
    qreal widest = 0;
    qreal lastWidth = 0;
    const QFontMetricsF textMetrics(style.text);
    const qreal lineHeight = textMetrics.height();
    while (true) {
      QTextLine line = text_->createLine();
      if (!line.isValid()) break;
      line.setLineWidth(maxContent);
      line.setPosition(QPointF(0, y));
      // Rows advance by the font's height and not by the line's own, so the text's height is the
      // row count times lineHeight, which the baseline below relies on.
      y += lineHeight;
      widest = qMax(widest, line.naturalTextWidth());
      lastWidth = line.naturalTextWidth();
    }
    text_->endLayout();
    qreal height = y;
    // With three rows of 20 and an ascent of 15 the last baseline is at 60 - 20 + 15 = 55.
    lastBaseline_ = y - lineHeight + textMetrics.ascent();
    showAllRow_ = QRectF();
    if (cut_ && !options_.previewOnly) {
      const QFontMetricsF link(style.semiBold);
      const qreal linkWidth = link.horizontalAdvance(showAllLabel_);
      const qreal rowHeight = qMax(link.height(), qreal(metaSize_.height())) + 2 * measure::kShowAllPadY;
      // Starts left of the text by its padding, so the label inside lines up with the text while
      // the padding enlarges the part that can be clicked.
      showAllRow_ = QRectF(-measure::kShowAllPadX, height + measure::kShowAllGap, linkWidth + 2 * measure::kShowAllPadX,
                           rowHeight);
      // From here on the label's row is the last one: the meta takes its baseline from the label
      // centred in that row, and its room from the label's width.
      lastBaseline_ = showAllRow_.center().y() - link.height() / 2 + link.ascent();
      height = showAllRow_.bottom();
      widest = qMax(widest, linkWidth);
      lastWidth = linkWidth;
    }
    // Hides the parameter `width` up to the end of this block; this one is the text's width with
    // its meta.
    qreal width = widest;
    if (placement_ == MetaPlacement::AfterText) {
      const qreal gap = textMetrics.horizontalAdvance(QStringLiteral("  "));
      // With a maxContent of 300, a gap of 8 and a meta 60 wide, a last row of 220 needs 288 and
      // keeps the meta beside it; one of 240 would need 308.
      if (lastWidth + gap + metaSize_.width() <= maxContent) {
        width = qMax(widest, lastWidth + gap + metaSize_.width());
        metaOrigin_ = QPoint(int(std::ceil(lastWidth + gap)), 0);  // x only; y set below
      } else {
        width = qMax(widest, qreal(metaSize_.width()));
        // The negative x tells the placing step that the meta stands on its own line, for which
        // the height grows here.
        metaOrigin_ = QPoint(-1, 0);
        height += metaSize_.height();
      }
    }
    contentWidth = qMax(contentWidth, qMin<qreal>(width, maxContent));
    pieces.append({QStringLiteral("text"), height, pieces.isEmpty() ? 0.0 : 6.0});
    textAbove = true;
  }
  const qreal cardGap = textAbove ? measure::kCardGap : (pieces.isEmpty() ? 0 : 6);
  if (link_) {
    contentWidth =
        qMax(contentWidth, qMin<qreal>(qMax<qreal>(measure::kCardMinWidth, link_->naturalWidth(style)), maxContent));
    // The height stays 0 for now: a card's height depends on the content width, so the placing
    // loop lays the card out and fills it in. The location card goes the same way.
    pieces.append({QStringLiteral("link"), 0, cardGap});
  }
  if (location_) {
    contentWidth = qMax(contentWidth,
                        qMin<qreal>(qMax<qreal>(measure::kCardMinWidth, location_->naturalWidth(style)), maxContent));
    pieces.append({QStringLiteral("location"), 0, pieces.isEmpty() ? 0.0 : (textAbove ? measure::kCardGap : 6.0)});
  }
  if (attachment_) {
    // Here the meta stands to the right of the attachment, 5 away, so its room is taken off before
    // the attachment is laid out.
    const int metaRoom = placement_ == MetaPlacement::InAttachment ? 5 + metaSize_.width() : 0;
    const QSize size = attachment_->layout(maxContent - metaRoom, style, &texts);
    contentWidth = qMax(contentWidth, qreal(size.width() + metaRoom));
    // At least the meta's height and 2 more, as the meta sits 2 above the piece's lower end.
    pieces.append({QStringLiteral("attachment"), qreal(qMax(size.height(), metaRoom ? metaSize_.height() + 2 : 0)),
                   pieces.isEmpty() ? 0.0 : (textAbove ? measure::kCardGap : 6.0)});
  }
  // With no text, card or attachment the message's type is shown, so the bubble has some content
  // of its own.
  if (!deleted && shown_.isEmpty() && !attachment_ && !link_ && !location_) {
    rawType_ = long_text::lineOf(m.messageType);
    contentWidth = qMax(contentWidth, qMin<qreal>(QFontMetricsF(style.text).horizontalAdvance(rawType_), maxContent));
    pieces.append({QStringLiteral("raw-type"), QFontMetricsF(style.text).height(), pieces.isEmpty() ? 0.0 : 6.0});
  }
  if (placement_ == MetaPlacement::OwnRow) {
    contentWidth = qMax(contentWidth, qreal(metaSize_.width()));
    pieces.append({QStringLiteral("meta"), qreal(metaSize_.height()), pieces.isEmpty() ? 0.0 : 4.0});
  }
  const bool starred = options_.isStarred;
  const bool noted = !note_.isEmpty();
  if (starred || noted) {
    qreal w = 0;
    if (starred) w += 8 + 14 + 4 + QFontMetricsF(style.small).horizontalAdvance(QStringLiteral("Starred")) + 8;
    if (noted) w += (starred ? 6 : 0) + 8 + 14 + 4 + QFontMetricsF(style.small).horizontalAdvance(note_) + 8;
    contentWidth = qMax(contentWidth, qMin<qreal>(w, maxContent));
    pieces.append({QStringLiteral("chips"), measure::kChipHeight, pieces.isEmpty() ? 0.0 : 6.0});
  }
  // The widest piece decides, up to maxContent. Pieces that added their width without a limit,
  // such as the forwarded line, are held to it here.
  const int content = int(std::ceil(qMin<qreal>(contentWidth, maxContent)));

  // Place the pieces.
  qreal y = 0;
  for (Piece &piece : pieces) {
    y += piece.gapBefore;
    if (piece.name == QLatin1String("link")) piece.height = link_->layout(content, style);
    if (piece.name == QLatin1String("location")) piece.height = location_->layout(content, style);
    // The running y keeps its fraction and each rectangle is rounded from it, so rounding errors
    // do not add up from piece to piece.
    const QRect rect(0, int(y), content, int(std::ceil(piece.height)));
    if (piece.name == QLatin1String("chips")) {
      int x = 0;
      const QFontMetricsF metrics(style.small);
      if (starred) {
        const int w = int(std::ceil(8 + 14 + 4 + metrics.horizontalAdvance(QStringLiteral("Starred")) + 8));
        rects_.insert(QStringLiteral("starred"), QRect(x, rect.top(), qMin(w, content), measure::kChipHeight));
        x += w + 6;
      }
      if (noted) {
        // The note gets what "Starred" leaves: with a content of 200 and a star chip of 80, x is
        // 86 and the note has at most 114. It never goes below 0.
        const int w = qMax(0, qMin(int(std::ceil(8 + 14 + 4 + metrics.horizontalAdvance(note_) + 8)), content - x));
        rects_.insert(QStringLiteral("note"), QRect(x, rect.top(), w, measure::kChipHeight));
      }
    } else if (piece.name == QLatin1String("meta")) {
      rects_.insert(QStringLiteral("meta"),
                    QRect(content - metaSize_.width(), rect.top(), metaSize_.width(), metaSize_.height()));
    } else if (piece.name == QLatin1String("text")) {
      rects_.insert(piece.name, rect);
      // The row was measured from the text's own corner, so it moves with the piece;
      // toAlignedRect() rounds it outwards to whole pixels.
      if (!showAllRow_.isNull())
        rects_.insert(QStringLiteral("show-all"), showAllRow_.translated(rect.topLeft()).toAlignedRect());
      if (placement_ == MetaPlacement::AfterText) {
        // On the last row, sitting on its baseline and nudged 2 down; else alone below. After a
        // cut text the meta keeps to the row's end, away from "Show all".
        const QFontMetricsF metaMetrics(style.meta);
        if (metaOrigin_.x() >= 0) {
          // The box goes up from the baseline by the meta font's ascent and half its spare height,
          // as a mark can make it taller than the font. Baseline 100, ascent 10, font height 13
          // and box height 15 give a top of 100 - 10 + 2 - 1 = 91.
          const qreal baseline = rect.top() + lastBaseline_;
          const int x = showAllRow_.isNull() ? metaOrigin_.x() : content - metaSize_.width();
          rects_.insert(
              QStringLiteral("meta"),
              QRect(x, int(baseline - metaMetrics.ascent() + 2 - (metaSize_.height() - metaMetrics.height()) / 2),
                    metaSize_.width(), metaSize_.height()));
        } else {
          rects_.insert(QStringLiteral("meta"),
                        QRect(content - metaSize_.width(), rect.bottom() + 1 - metaSize_.height(), metaSize_.width(),
                              metaSize_.height()));
        }
      }
    } else if (piece.name == QLatin1String("quote")) {
      rects_.insert(piece.name, rect);
      // As wide as paint leaves them beside the bar.
      const qreal width = rect.right() - (rect.left() + 4 + measure::kQuoteBar + 8) - 6;
      // Overwrites the full line with the elided one. That loses nothing, since a later full
      // layout reads the line from the message again.
      quoteName_ = long_text::elided(QFontMetrics(style.semiBold), quoteName_, int(width));
      quoteText_ = long_text::elided(QFontMetrics(style.small), quoteText_, int(width));
    } else if (piece.name == QLatin1String("attachment")) {
      const QSize size = attachment_->size();
      // When the meta made the piece taller than the attachment, the spare height goes above the
      // attachment, which keeps the two level at the bottom.
      rects_.insert(piece.name, QRect(0, rect.top() + rect.height() - size.height(), size.width(), size.height()));
      if (placement_ == MetaPlacement::InAttachment)
        rects_.insert(QStringLiteral("meta"), QRect(size.width() + 5, rect.bottom() + 1 - 2 - metaSize_.height(),
                                                    metaSize_.width(), metaSize_.height()));
    } else {
      rects_.insert(piece.name, rect);
    }
    y += piece.height;
  }
  const int bubbleWidth = content + 2 * margin.width();
  const int bubbleHeight = int(std::ceil(y)) + 2 * margin.height();

  // The column (bubble and reaction chips) on the sender's side, the buttons beside it.
  const int columnWidth = bubbleWidth;
  QList<int> chipWidths;
  {
    QFont chipFont = style.meta;
    chipFont.setWeight(QFont::DemiBold);
    for (const QString &chip : chips_) {
      const measure::ReactionChipText text = measure::reactionChipText(chip, chipFont);
      chipWidths.append(int(std::ceil(text.emojiWidth + text.countWidth + 18)));
    }
  }
  // Counts a gap of 4 after the last chip too: chips of 40 and 50 give 98, though they cover 94.
  // The start of an own message's row takes that 4 off again.
  int chipsWidth = 0;
  for (int w : chipWidths) chipsWidth += w + 4;
  // Reactions may make the column wider than the bubble, but not wider than a bubble may be.
  const int column = qMax(columnWidth, qMin(maxBubble, chipsWidth));
  // The thread keeps its own side margins.
  const int left = qMax(checkbox, options_.isMine ? width - column : checkbox);
  // An own bubble ends at the column's right edge and another's starts at its left, so a wider row
  // of reactions reaches towards the middle of the thread.
  const QRect bubble(options_.isMine ? left + column - bubbleWidth : left, kRowPadding, bubbleWidth, bubbleHeight);
  rects_.insert(QStringLiteral("bubble"), bubble);
  // Content pieces into item coordinates.
  const QPoint offset(bubble.left() + margin.width(), bubble.top() + margin.height());
  // The order matters: what was inserted so far is in content coordinates, except the bubble
  // itself. Rectangles added after this loop must already be in item coordinates.
  for (auto it = rects_.begin(); it != rects_.end(); ++it)
    if (it.key() != QLatin1String("bubble")) it.value().translate(offset);

  // QRect::bottom() is the last row inside the rectangle, so + 1 gives the first one below it.
  int bottom = bubble.bottom() + 1;
  if (!chips_.isEmpty()) {
    int x = options_.isMine ? bubble.right() + 1 - qMin(chipsWidth - 4, column) : bubble.left();
    int rowTop = bottom + 4;
    const int rowLeft = x;
    for (int w : chipWidths) {
      // In a column of 100, chips of 40 and 50 end at 94 and a third of 30 would reach 128, so it
      // starts a new row. A chip that is first in its row stays there even if too wide, or it
      // would leave an empty row.
      if (x + w > rowLeft + column && x > rowLeft) {
        x = rowLeft;
        rowTop += measure::kReactionHeight + 4;
      }
      chipRects_.append(QRect(x, rowTop, w, measure::kReactionHeight));
      x += w + 4;
    }
    QRect all;
    // Uniting a null rectangle with another gives the other, so the first chip sets the start.
    for (const QRect &r : chipRects_) all = all.united(r);
    rects_.insert(QStringLiteral("reactions"), all);
    bottom = all.bottom() + 1;
  }
  const QRect columnRect(options_.isMine ? bubble.right() + 1 - column : bubble.left(), bubble.top(), column,
                         bottom - bubble.top());
  // The bubble with its reactions: the buttons are placed from it and the action overlay is
  // anchored to it.
  rects_.insert(QStringLiteral("column"), columnRect);
  if (actions) {
    // React is the button nearer the column on both sides, 4 away from it, which fits in the 6
    // that `buttons` reserved beyond the two buttons and their gap.
    const int top = columnRect.top() + kButtonDrop;
    if (options_.isMine) {
      // Actions, then react, before the column.
      const int reactLeft = columnRect.left() - 4 - kButtonSize;
      rects_.insert(QStringLiteral("react"), QRect(reactLeft, top, kButtonSize, kButtonSize));
      rects_.insert(QStringLiteral("actions"),
                    QRect(reactLeft - kButtonGap - kButtonSize, top, kButtonSize, kButtonSize));
    } else {
      const int reactLeft = columnRect.right() + 1 + 4;
      rects_.insert(QStringLiteral("react"), QRect(reactLeft, top, kButtonSize, kButtonSize));
      rects_.insert(QStringLiteral("actions"),
                    QRect(reactLeft + kButtonSize + kButtonGap, top, kButtonSize, kButtonSize));
    }
  }
  // Centred on the bubble alone, so reactions below do not pull it down.
  if (checkbox) rects_.insert(QStringLiteral("checkbox"), QRect(8, bubble.center().y() - 12, 24, 24));
  // Has to come after the shift above: the pill is taken from the right end of the meta's
  // rectangle, which is in item coordinates by now.
  if (meta.mark == DeliveryMark::Retry && rects_.contains(QStringLiteral("meta"))) {
    const QRect metaRect = rects_.value(QStringLiteral("meta"));
    const int pill = int(std::ceil(retryPillWidth(style.meta, retryLabel_)));
    rects_.insert(QStringLiteral("retry"), QRect(metaRect.right() + 1 - pill, metaRect.center().y() - 10, pill, 20));
  }
  height_ = bottom + kRowPadding;
  return height_;
}

QString MessageBubble::hitTest(QPoint point) const {
  if (options_.previewOnly) return {};
  // The first match in this order wins, so a control placed over a card would have to stand before
  // it in the list.
  for (const char *part : {"retry", "react", "actions", "checkbox", "show-all", "attachment", "link", "location"}) {
    const QString name = QString::fromLatin1(part);
    // A part the last layout did not place gives a null rectangle, which contains no point.
    if (!rects_.value(name).contains(point)) continue;
    // An attachment that cannot be opened is no part: it is not reported under the pointer, and a
    // click on it is not used.
    if (name == QLatin1String("attachment") && !(attachment_ && attachment_->canOpen())) continue;
    return name;
  }
  return {};
}

QString MessageBubble::toolTipAt(QPoint point) const {
  const QString part = hitTest(point);
  if (part == QLatin1String("retry")) return QStringLiteral("Retry sending");
  if (part == QLatin1String("react")) return reactLabel_;
  if (part == QLatin1String("actions")) return actionsLabel_;
  return {};
}

// Acts on the part that hitTest() names, so the pointer's hints and the clicks follow the same
// rectangles. A click beside the parts is left unused.
bool MessageBubble::click(QPoint point, Qt::MouseButton button) {
  if (options_.previewOnly || button != Qt::LeftButton) return false;
  const QString part = hitTest(point);
  QWidget *widget = host() ? host()->hostWidget() : nullptr;
  if (part == QLatin1String("checkbox")) {
    // The click counts as used even when no callback is set; the same holds for retry.
    if (options_.onSelect) options_.onSelect();
    return true;
  }
  if (part == QLatin1String("retry")) {
    if (options_.onRetry) options_.onRetry();
    return true;
  }
  if (part == QLatin1String("show-all")) return showAll();
  if (part == QLatin1String("react")) {
    openReactMenu();
    return true;
  }
  if (part == QLatin1String("actions")) {
    const QRect r = rects_.value(QStringLiteral("actions"));
    // The button's centre is only the fallback: with a host and a laid out column, the overlay is
    // anchored to the column.
    openActionOverlay(host() ? host()->windowRect(this, r).center() : r.center());
    return true;
  }
  if (part == QLatin1String("attachment")) {
    attachment_->open(widget);
    return true;
  }
  if (part == QLatin1String("link")) {
    // Nothing here waits for the task, so the widget goes along as a QPointer, which reads null if
    // the widget is destroyed meanwhile.
    runDetached(openExternalUrl(QPointer<QWidget>(widget), link_->preview().url, options_.launcher),
                QStringLiteral("open a link preview"));
    return true;
  }
  if (part == QLatin1String("location")) {
    const QUrl url = mapSearchUrl(location_->location());
    runDetached(openExternalUrl(QPointer<QWidget>(widget), url.toString(), options_.launcher),
                QStringLiteral("open a shared location"));
    return true;
  }
  return false;
}

bool MessageBubble::longPress(QPoint point) {
  if (options_.previewOnly || options_.selectionMode) return false;
  // The host converts rectangles only, so the point travels as one of a single pixel.
  const QPoint at = host() ? host()->windowRect(this, QRect(point, QSize(1, 1))).topLeft() : point;
  return openActionOverlay(at);
}

// True means that the message offers actions, whether or not a callback is set to show them.
// `fallback` is in window coordinates, as the callback's anchor is.
bool MessageBubble::openActionOverlay(std::optional<QPoint> fallback) {
  if (!bubble_rules::offersActions(options_.message) || options_.previewOnly) return false;
  const QRect column = rects_.value(QStringLiteral("column"));
  QRect windowColumn;
  QPoint anchor;
  if (!column.isEmpty() && host()) {
    windowColumn = host()->windowRect(this, column);
    // The lower corner on the sender's side. Without a column or a host the callback gets an empty
    // rectangle and the fallback, or (0, 0) if there is none.
    anchor = options_.isMine ? windowColumn.bottomRight() : windowColumn.bottomLeft();
  } else {
    anchor = fallback.value_or(QPoint());
  }
  if (options_.onOpenActions) options_.onOpenActions(anchor, windowColumn);
  return true;
}

bool MessageBubble::showAll() {
  QWidget *widget = host() ? host()->hostWidget() : nullptr;
  // False leaves the click unused: nothing was cut, or there is no widget to open the text over.
  if (!cut_ || options_.previewOnly || !widget) return false;
  // Titled by whose text it is; the text as it was written.
  QString title = long_text::lineOf(options_.message.sender.name).trimmed();
  if (title.isEmpty()) title = AppLocalizationsScope::nearestOrEnglish(widget).showAll();
  // Taken from the body, because shown_ holds only the beginning.
  showFullText(widget, title, options_.message.body.value_or(QString()));
  return true;
}

void MessageBubble::openReactMenu() {
  QWidget *widget = host() ? host()->hostWidget() : nullptr;
  if (!widget) return;
  // One menu at a time for a bubble: the open one is closed and, through WA_DeleteOnClose, deletes
  // itself.
  if (reactMenu_) reactMenu_->close();
  auto *menu = new QMenu(widget);
  menu->setAttribute(Qt::WA_DeleteOnClose);
  menu->setObjectName(QStringLiteral("messageReactMenu"));
  menu->setMinimumWidth(measure::kMenuMinWidth);
  auto *entry = new ReactionPopupEntry(menu);
  // The reaction may rebuild the thread and with it this bubble: the handler holds copies only.
  QObject::connect(entry, &ReactionPopupEntry::chosen, menu,
                   [context = QPointer<QWidget>(widget), onReact = options_.onReact](const QString &value) {
                     // kMoreReactions is not a reaction but the request for the full picker; other
                     // values are handed on as they are.
                     if (value == ReactionPopupEntry::kMoreReactions)
                       runDetached(pickReaction(context, onReact), QStringLiteral("pick a reaction"));
                     else if (onReact)
                       onReact(value);
                   });
  menu->addAction(entry);
  reactMenu_ = menu;
  const QRect button = rects_.value(QStringLiteral("react"));
  // A widget was found above only through a host, so host() needs no check here.
  const QRect inWindow = host()->windowRect(this, button);
  // The button goes from item to window coordinates through the host, then to the screen's, which
  // popups are placed in.
  popup_placement::popupInsideWindow(menu, widget->window()->mapToGlobal(inWindow.bottomLeft()));
}

void MessageBubble::hover(std::optional<QPoint> point) {
  const QString part = point ? hitTest(*point) : QString();
  // Moving about within one part, or over none, asks for no repaint.
  if (part == hovered_) return;
  hovered_ = part;
  changed();
}

QString MessageBubble::accessibleName() const {
  // Without a host there is no widget to find a language by, and the text is made with a null
  // table.
  const AppLocalizations *texts = host() ? AppLocalizationsScope::nearest(host()->hostWidget()) : nullptr;
  return chat_accessible::messageText(options_.message, options_.isMine, options_.readReceiptsEnabled, texts);
}
