#include "shared/plain_text_height.h"

#include <QPlainTextEdit>

int plainTextHeight(const QPlainTextEdit *box, int lines) {
  box->ensurePolished();
  // The style's border and padding are the contents margins around the viewport.
  const QMargins chrome = box->contentsMargins();
  return lines * box->fontMetrics().lineSpacing() + int(2 * box->document()->documentMargin()) + chrome.top() +
         chrome.bottom();
}
