/*
 * Shows the number of selected messages between a clear button and four action buttons, and passes
 * clicks on to callbacks given at construction. It holds no selection itself: the owner pushes the
 * count in, and a click changes nothing here until the owner reacts.
 */
#include "features/chat/actions/message_selection_toolbar.h"

#include "features/chat/common/chat_widgets.h"
#include "l10n/app_localizations.h"
#include "shared/plain_text.h"
#include "theme/theme.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

MessageSelectionToolbar::MessageSelectionToolbar(Actions actions, QWidget *parent)
    : QWidget(parent),
      label_(plainLabel()),
      clear_(new ChatIconButton(QStringLiteral("close"))),
      copy_(new ChatIconButton(QStringLiteral("content_copy"))),
      forward_(new ChatIconButton(QStringLiteral("forward"))),
      star_(new ChatIconButton(QStringLiteral("star_border"))),
      delete_(new ChatIconButton(QStringLiteral("delete_outline"))) {
  setObjectName(QStringLiteral("messageSelectionToolbar"));
  auto *row = new QHBoxLayout(this);
  row->setContentsMargins(8, 8, 8, 8);
  row->setSpacing(4);
  label_->setObjectName(QStringLiteral("selectionCount"));
  applyTextStyle(label_, &AppTypography::fieldLabel);
  const std::pair<ChatIconButton *, std::function<void()>> buttons[] = {{clear_, actions.onClear},
                                                                        {copy_, actions.onCopy},
                                                                        {forward_, actions.onForward},
                                                                        {star_, actions.onStar},
                                                                        {delete_, actions.onDelete}};
  for (const auto &[button, action] : buttons) {
    // The callback is copied into the connection, because the array it comes from ends with the
    // constructor. An unset one is skipped, as calling an empty std::function throws.
    connect(button, &QToolButton::clicked, this, [action] {
      if (action) action();
    });
  }
  row->addWidget(clear_);
  row->addSpacing(4);
  // The stretch gives the count all spare width, which pushes the four actions to the far edge.
  row->addWidget(label_, 1);
  for (ChatIconButton *button : {copy_, forward_, star_, delete_}) row->addWidget(button);
}

// This text does not come from the localizations, so retranslate() leaves it alone.
void MessageSelectionToolbar::setSelectedCount(int count) {
  count_ = count;
  label_->setText(QStringLiteral("%1 selected").arg(count));
}

QString MessageSelectionToolbar::countText() const { return label_->text(); }

void MessageSelectionToolbar::retranslate() {
  const AppLocalizations &texts = AppLocalizations::of(this);
  clear_->setLabel(texts.cancel());
  copy_->setLabel(texts.copy());
  forward_->setLabel(texts.forward());
  star_->setLabel(texts.star());
  delete_->setLabel(texts.delete_());
}

// Fills the background before the child widgets draw over it. The colour is read at each paint, so
// a repaint is enough to pick up a new theme.
void MessageSelectionToolbar::paintEvent(QPaintEvent *) {
  QPainter(this).fillRect(rect(), VemtorTheme::current().scheme.surfaceContainerHighest);
}

void MessageSelectionToolbar::changeEvent(QEvent *event) {
  if (event->type() == QEvent::LanguageChange) retranslate();
  QWidget::changeEvent(event);
}
