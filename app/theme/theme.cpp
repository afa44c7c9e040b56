#include "theme/theme.h"
#include "theme/text_style_rules.h"

#include <QApplication>
#include <QFontDatabase>
#include <QStyle>
#include <QWidget>

namespace {

VemtorTheme buildTheme(bool dark) {
  VemtorTheme t;
  t.dark = dark;
  t.seed = QColor::fromRgba(kBrandSeed);
  t.scheme = ColorScheme::fromSeed(kBrandSeed, dark);
  t.scheme.primary = QColor::fromRgba(dark ? 0xFF28B487 : 0xFF0F5F4C);
  t.scheme.secondary = QColor::fromRgba(dark ? 0xFFE0A24A : 0xFFC67521);
  t.scheme.surface = QColor::fromRgba(dark ? 0xFF1B2220 : 0xFFFFFFFF);
  t.scaffoldBackground = QColor::fromRgba(dark ? 0xFF111715 : 0xFFF3F5F2);
  t.cardBackground = QColor::fromRgba(dark ? 0xFF1B2220 : 0xFFFFFFFF);
  t.border = QColor::fromRgba(dark ? 0xFF303A36 : 0xFFDCE4DE);
  t.fieldFill = QColor::fromRgba(dark ? 0xFF151B19 : 0xFFFFFFFF);
  t.fieldHint = QColor::fromRgba(dark ? 0xFFAFBBB6 : 0xFF64706A);
  t.appBarBackground = QColor::fromRgba(dark ? 0xFF1B2220 : 0xFFFFFFFF);
  t.appBarForeground = QColor::fromRgba(dark ? 0xFFFFFFFF : 0xFF093D32);
  t.ink = dark ? t.appBarForeground : QColor::fromRgba(kBrandInk);
  t.muted = dark ? t.fieldHint : QColor::fromRgba(kBrandMuted);
  t.typography = AppTypography::defaults();
  t.fontFamilyFallback = {QStringLiteral("Noto Sans Variable")};
  return t;
}

VemtorTheme &currentTheme() {
  static VemtorTheme theme = buildTheme(false);
  return theme;
}

QString rgba(const QColor &c) {
  return QStringLiteral("rgba(%1, %2, %3, %4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alpha());
}

QString px(double v) { return QString::number(qRound(v)) + QStringLiteral("px"); }

}  // namespace

VemtorTheme buildVemtorTheme() { return buildTheme(false); }
VemtorTheme buildVemtorDarkTheme() { return buildTheme(true); }

const VemtorTheme &VemtorTheme::current() { return currentTheme(); }
void VemtorTheme::setCurrent(const VemtorTheme &theme) { currentTheme() = theme; }

void applyThemeToApplication(const VemtorTheme &theme, const DesktopPreferenceTextScaler &scaler) {
  VemtorTheme::setCurrent(theme);
  qApp->setPalette(theme.palette());
  qApp->setFont(theme.applicationFont(scaler));
  replaceApplicationStyleSheet(theme.styleSheet(scaler));
}

void replaceApplicationStyleSheet(const QString &sheet) {
  // Qt's change of one application style sheet for another polishes each widget again once for
  // itself and once more for every widget above it: a change of theme or text size held the
  // event loop over a tenth of a second with only the board shown. Taking the old sheet away
  // first sets the plain style once per widget, and the new sheet then polishes each widget
  // once; both together take about a quarter of that.
  //
  // What Qt has read of the style sheets lives in one store, which goes with the last sheet
  // taken away and comes back with the next. Widgets that lived through that were still reached
  // by Qt after they had closed: a sheet later set over a sheet polished a widget already gone
  // (a crash). A widget that is never shown keeps a sheet of its own, so the store lives as long
  // as the program.
  static QWidget *const keepsStore = [] {
    auto *widget = new QWidget;
    widget->setObjectName(QStringLiteral("styleSheetStoreKeeper"));
    widget->setStyleSheet(QStringLiteral("QWidget#styleSheetStoreKeeper {}"));
    return widget;
  }();
  Q_UNUSED(keepsStore);
  if (!qApp->styleSheet().isEmpty()) qApp->setStyleSheet(QString());
  qApp->setStyleSheet(sheet);
}

QColor withOpacity(QColor color, double opacity) {
  color.setAlphaF(static_cast<float>(std::clamp(opacity, 0.0, 1.0)));
  return color;
}

QColor blend(const QColor &base, const QColor &overlay, double opacity) {
  auto mix = [opacity](int a, int b) { return qRound(a + (b - a) * opacity); };
  return QColor(mix(base.red(), overlay.red()), mix(base.green(), overlay.green()), mix(base.blue(), overlay.blue()));
}

namespace {

constexpr int kOwnSizes[] = {10, 40};

// Style sheet rules that select by property are matched when a widget is polished; one that is
// already on screen is matched again here.
void setStyleProperties(QWidget *widget, std::initializer_list<std::pair<const char *, QString>> values) {
  bool changed = false;
  for (const auto &[name, value] : values) {
    if (widget->property(name).toString() == value) continue;
    widget->setProperty(name, value);
    changed = true;
  }
  if (changed && widget->testAttribute(Qt::WA_WState_Polished)) {
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
  }
}

int cssWeight(int weight) { return std::clamp((weight + 50) / 100 * 100, 100, 900); }

}  // namespace

void applyTextStyle(QWidget *widget, TextStyle AppTypography::*style, TextTone tone) {
  setStyleProperties(widget, {{"textStyle", AppTypography::nameOf(style)},
                              {"textTone", tone == TextTone::muted   ? QStringLiteral("muted")
                                           : tone == TextTone::error ? QStringLiteral("error")
                                                                     : QStringLiteral("ink")}});
}

void applyTextWeight(QWidget *widget, int weight) {
  setStyleProperties(widget, {{"textWeight", QString::number(cssWeight(weight))}});
}

void applyTextSize(QWidget *widget, int size, int weight) {
  setStyleProperties(widget, {{"textSize", QString::number(std::clamp(size, kOwnSizes[0], kOwnSizes[1]))},
                              {"textWeight", QString::number(cssWeight(weight))}});
}

QPalette VemtorTheme::palette() const {
  const ColorScheme &s = scheme;
  QPalette p;
  auto set = [&p](QPalette::ColorRole role, const QColor &c) { p.setColor(QPalette::All, role, c); };
  set(QPalette::Window, scaffoldBackground);
  set(QPalette::WindowText, ink);
  set(QPalette::Base, fieldFill);
  set(QPalette::AlternateBase, s.surfaceContainerLow);
  set(QPalette::Text, s.onSurface);
  set(QPalette::PlaceholderText, fieldHint);
  set(QPalette::Button, cardBackground);
  set(QPalette::ButtonText, s.primary);
  set(QPalette::BrightText, s.error);
  set(QPalette::Highlight, s.primary);
  set(QPalette::HighlightedText, s.onPrimary);
  set(QPalette::Link, s.primary);
  set(QPalette::LinkVisited, s.primary);
  set(QPalette::ToolTipBase, s.inverseSurface);
  set(QPalette::ToolTipText, s.onInverseSurface);
  set(QPalette::Light, s.surfaceContainerLowest);
  set(QPalette::Midlight, s.surfaceContainerHigh);
  set(QPalette::Mid, border);
  set(QPalette::Dark, s.outline);
  set(QPalette::Shadow, s.shadow);
  // Disabled content at the design system's 38 % opacity.
  for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
    p.setColor(QPalette::Disabled, role, withOpacity(s.onSurface, 0.38));
  p.setColor(QPalette::Disabled, QPalette::Button, withOpacity(s.onSurface, 0.12));
  p.setColor(QPalette::Disabled, QPalette::Highlight, withOpacity(s.onSurface, 0.12));
  return p;
}

QFont VemtorTheme::applicationFont(const DesktopPreferenceTextScaler &scaler) const {
  const AppTypography &type = typography ? *typography : AppTypography::defaults();
  QFont base = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
  QStringList families{base.family()};
  families += fontFamilyFallback;
  base.setFamilies(families);
  return type.bodyMedium.font(scaler, base);
}

QString VemtorTheme::styleSheet(const DesktopPreferenceTextScaler &scaler) const {
  const ColorScheme &s = scheme;
  const AppTypography &type = typography ? *typography : AppTypography::defaults();
  const QString label = px(scaler.scale(type.buttonLabel.size));
  const QString field = px(scaler.scale(16));
  const QColor hoverOnPrimary = blend(s.primary, s.onPrimary, 0.08);
  const QColor pressedOnPrimary = blend(s.primary, s.onPrimary, 0.12);
  const QColor disabledFill = withOpacity(s.onSurface, 0.12);
  const QColor disabledText = withOpacity(s.onSurface, 0.38);
  const QColor hoverTint = withOpacity(s.primary, 0.08);
  const QColor pressedTint = withOpacity(s.primary, 0.12);

  QString css;
  // Buttons: outlined by default; "filled" for the main action, "text" for quiet ones. A tool
  // button marked as a chip (one that opens a menu beside the filter chips) looks like them,
  // disabled included, where the base style drew a solid box over its text.
  css += QStringLiteral(
             "QPushButton, QToolButton[chip=\"true\"] { min-height: 46px; min-width: 46px; padding: 0 23px;"
             " border-radius: 24px; border: 1px solid %1; background: transparent; color: %2; font-size: %3;"
             " font-weight: 600; }"
             "QPushButton:hover, QToolButton[chip=\"true\"]:hover { background: %4; }"
             "QPushButton:pressed, QToolButton[chip=\"true\"]:pressed { background: %5; }"
             "QPushButton:focus, QToolButton[chip=\"true\"]:focus { border-color: %2; }"
             "QPushButton:disabled, QToolButton[chip=\"true\"]:disabled { color: %6; border-color: %7; }"
             "QToolButton[chip=\"true\"]::menu-indicator { image: none; width: 0; }")
             .arg(rgba(s.outline), rgba(s.primary), label, rgba(hoverTint), rgba(pressedTint), rgba(disabledText),
                  rgba(disabledFill));
  // A checkable button (a filter chip) shows its state by its fill, not only by the focus ring:
  // on, it takes the secondary container's tone and drops its outline; off, it stays outlined.
  // Disabled, it keeps the fill's shape in the disabled tone, with its text still readable.
  css +=
      QStringLiteral(
          "QPushButton:checked { background: %1; color: %2; border-color: %1; }"
          "QPushButton:checked:hover { background: %3; border-color: %3; }"
          "QPushButton:checked:pressed { background: %4; border-color: %4; }"
          "QPushButton:checked:disabled { background: %5; color: %6; border-color: %5; }")
          .arg(rgba(s.secondaryContainer), rgba(s.onSecondaryContainer),
               rgba(blend(s.secondaryContainer, s.onSecondaryContainer, 0.08)),
               rgba(blend(s.secondaryContainer, s.onSecondaryContainer, 0.12)), rgba(disabledFill), rgba(disabledText));
  css += QStringLiteral(
             "QPushButton[variant=\"filled\"] { min-height: 48px; padding: 0 24px; border: none; background: %1;"
             " color: %2; }"
             "QPushButton[variant=\"filled\"]:hover { background: %3; }"
             "QPushButton[variant=\"filled\"]:pressed { background: %4; }"
             "QPushButton[variant=\"filled\"]:disabled { background: %5; color: %6; }")
             .arg(rgba(s.primary), rgba(s.onPrimary), rgba(hoverOnPrimary), rgba(pressedOnPrimary), rgba(disabledFill),
                  rgba(disabledText));
  css += QStringLiteral(
             "QPushButton[variant=\"text\"] { min-height: 44px; min-width: 44px; padding: 0 12px; border: none;"
             " border-radius: 22px; background: transparent; color: %1; }"
             "QPushButton[variant=\"text\"]:hover { background: %2; }"
             "QPushButton[variant=\"text\"]:pressed { background: %3; }"
             "QPushButton[variant=\"text\"]:disabled { background: transparent; color: %4; }")
             .arg(rgba(s.primary), rgba(hoverTint), rgba(pressedTint), rgba(disabledText));
  // Entries of an action that destroys something read in the error colour.
  css += QStringLiteral("QPushButton[tone=\"error\"]:enabled { color: %1; }").arg(rgba(s.error));
  // A text button on the error container (the impersonation strip) in that container's text colour.
  css += QStringLiteral(
             "QPushButton[variant=\"text\"][tone=\"onErrorContainer\"] { color: %1; }"
             "QPushButton[variant=\"text\"][tone=\"onErrorContainer\"]:hover { background: %2; }"
             "QPushButton[variant=\"text\"][tone=\"onErrorContainer\"]:pressed { background: %3; }")
             .arg(rgba(s.onErrorContainer), rgba(withOpacity(s.onErrorContainer, 0.08)),
                  rgba(withOpacity(s.onErrorContainer, 0.12)));
  // A filled button that ends something (log out) in the destructive red, the same in both themes.
  const QColor destructive = QColor::fromRgba(0xFFE84A5F);
  css +=
      QStringLiteral(
          "QPushButton[variant=\"filled\"][tone=\"error\"], QPushButton[variant=\"filled\"][tone=\"error\"]:enabled {"
          " background: %1; color: #FFFFFF; }"
          "QPushButton[variant=\"filled\"][tone=\"error\"]:hover { background: %2; }"
          "QPushButton[variant=\"filled\"][tone=\"error\"]:pressed { background: %3; }")
          .arg(rgba(destructive), rgba(destructive.lighter(108)), rgba(destructive.darker(112)));
  // Fields: filled, an 8-pixel outline that turns primary and 2 pixels wide when focused.
  css += QStringLiteral(
             "QLineEdit, QTextEdit, QPlainTextEdit, QSpinBox, QDoubleSpinBox, QComboBox {"
             " background: %1; color: %2; border: 1px solid %3; border-radius: 8px; padding: 11px 13px;"
             " font-size: %4; selection-background-color: %5; selection-color: %2; }"
             "QLineEdit:focus, QTextEdit:focus, QPlainTextEdit:focus, QSpinBox:focus, QDoubleSpinBox:focus,"
             " QComboBox:focus { border: 2px solid %6; padding: 10px 12px; }"
             "QLineEdit:disabled, QTextEdit:disabled, QPlainTextEdit:disabled, QComboBox:disabled {"
             " color: %7; border-color: %8; }"
             "QLineEdit[error=\"true\"] { border: 2px solid %9; padding: 10px 12px; }"
             // The list's arrow sits plainly at the field's end, without a button frame of its own.
             "QComboBox { padding-right: 40px; combobox-popup: 0; } QComboBox:focus { padding-right: 39px; }"
             "QComboBox::drop-down { subcontrol-origin: border; subcontrol-position: center right; width: 40px;"
             " border: none; background: transparent; }"
             "QComboBox::down-arrow { image: url(%10); width: 20px; height: 20px; }"
             // The open list drops below the field as a plain list: it is as tall as its entries
             // (up to the combo's ten visible ones), where the menu-like popup of the base style
             // cut its last entry behind a scroll arrow.
             "QComboBox QAbstractItemView { background: %11; color: %2; border: 1px solid %3; padding: 4px 6px;"
             " outline: none; }"
             "QComboBox QAbstractItemView::item { padding: 8px 0; }"
             "QComboBox QAbstractItemView::item:selected { background: %12; color: %2; }"
             "QComboBox QAbstractItemView::item:disabled { color: %7; }")
             .arg(rgba(fieldFill), rgba(s.onSurface), rgba(border), field, rgba(withOpacity(s.primary, 0.28)),
                  rgba(s.primary), rgba(disabledText), rgba(disabledFill), rgba(s.error),
                  dark ? QStringLiteral(":/theme/list_arrow_dark.svg") : QStringLiteral(":/theme/list_arrow_light.svg"),
                  rgba(s.surfaceContainer), rgba(hoverTint));
  // Check boxes: the outline in the variant text colour, so that an unchecked box stands out on
  // the dark page as on the light one; checked, a primary box with the mark.
  css += QStringLiteral(
             "QCheckBox { spacing: 10px; }"
             "QCheckBox::indicator { width: 14px; height: 14px; border: 2px solid %1; border-radius: 3px;"
             " background: transparent; }"
             "QCheckBox::indicator:hover { border-color: %2; }"
             "QCheckBox::indicator:checked { border-color: %2; background: %2; image: url(%3); }"
             "QCheckBox::indicator:disabled { border-color: %4; }"
             "QCheckBox::indicator:checked:disabled { border-color: transparent; background: %4; }")
             .arg(rgba(s.onSurfaceVariant), rgba(s.primary),
                  dark ? QStringLiteral(":/theme/check_dark.svg") : QStringLiteral(":/theme/check_light.svg"),
                  rgba(disabledText));
  // Sliders (the crop dialog's): a primary handle on a tinted track, which the base style drew
  // in the page's own dark colours.
  css += QStringLiteral(
             "QSlider::groove:horizontal { height: 4px; border-radius: 2px; background: %1; }"
             "QSlider::sub-page:horizontal { border-radius: 2px; background: %2; }"
             "QSlider::handle:horizontal { width: 14px; margin: -7px 0; border-radius: 9px; background: %2;"
             " border: 2px solid %2; }"
             "QSlider::handle:horizontal:hover, QSlider::handle:horizontal:focus { border-color: %3; }"
             "QSlider::groove:horizontal:disabled, QSlider::sub-page:horizontal:disabled { background: %4; }"
             "QSlider::handle:horizontal:disabled { background: %5; border-color: %5; }")
             .arg(rgba(withOpacity(s.primary, 0.24)), rgba(s.primary), rgba(s.onSurface), rgba(disabledFill),
                  rgba(disabledText));
  // Cards and app bars.
  css += QStringLiteral(
             "QFrame[card=\"true\"] { background: %1; border: 1px solid %2; border-radius: 8px; }"
             // A card that opens from the keyboard shows the focus as the fields do.
             "QFrame[card=\"true\"]:focus { border: 2px solid %6; }"
             "QWidget[appBar=\"true\"] { background: %3; }"
             "QLabel[appBarTitle=\"true\"] { color: %4; font-size: %5; font-weight: 700; }")
             .arg(rgba(cardBackground), rgba(border), rgba(appBarBackground), rgba(appBarForeground),
                  px(scaler.scale(18)), rgba(s.primary));
  // Text styles and tones of labels (applyTextStyle); ink is the palette's window text.
  for (const AppTypography::NamedStyle &style : AppTypography::namedStyles()) {
    const TextStyle &text = type.*style.member;
    css += QStringLiteral("*[textStyle=\"%1\"] { font-size: %2; font-weight: %3; }")
               .arg(QLatin1String(style.name), px(scaler.scale(text.size)))
               .arg(text.weight);
  }
  // Sizes and weights of their own come after the styles, so that they win over them.
  for (int size = kOwnSizes[0]; size <= kOwnSizes[1]; ++size)
    css += QStringLiteral("*[textSize=\"%1\"] { font-size: %2; }").arg(size).arg(px(scaler.scale(size)));
  for (int weight = 100; weight <= 900; weight += 100)
    css += QStringLiteral("*[textWeight=\"%1\"] { font-weight: %1; }").arg(weight);
  css += QStringLiteral("*[textTone=\"muted\"] { color: %1; }").arg(rgba(muted));
  css += QStringLiteral("*[textTone=\"error\"] { color: %1; }").arg(rgba(s.error));
  // The header's search pill paints itself; its field and round buttons stay transparent on it.
  css += QStringLiteral(
             "QLineEdit#expandingSearchField { border: none; background: transparent; padding: 0; margin: 0;"
             " color: %1; selection-background-color: %2; selection-color: %1; }"
             "QToolButton#expandingSearchOpen, QToolButton#expandingSearchClose { border: none;"
             " background: transparent; }"
             "QToolButton#expandingSearchOpen { border-radius: 24px; }"
             "QToolButton#expandingSearchClose { border-radius: 20px; }"
             "QToolButton#expandingSearchOpen:hover, QToolButton#expandingSearchClose:hover { background: %3; }")
             .arg(rgba(s.onSurface), rgba(withOpacity(s.primary, 0.28)), rgba(withOpacity(s.onSurface, 0.08)));
  // Menus, tooltips and scroll bars.
  css += QStringLiteral(
             "QMenu { background: %1; color: %2; border: 1px solid %3; border-radius: 8px; padding: 6px 0; }"
             "QMenu::item { padding: 9px 20px; }"
             "QMenu::item:selected { background: %4; }"
             // An entry that cannot be used now reads as such, and hovering it does not light it.
             "QMenu::item:disabled { color: %7; }"
             "QMenu::item:disabled:selected { background: transparent; }"
             "QMenu::separator { height: 1px; background: %3; margin: 4px 0; }"
             "QToolTip { background: %5; color: %6; border: none; border-radius: 4px; padding: 4px 8px; }")
             .arg(rgba(s.surfaceContainer), rgba(s.onSurface), rgba(border), rgba(hoverTint), rgba(s.inverseSurface),
                  rgba(s.onInverseSurface), rgba(disabledText));
  css += QStringLiteral(
             "QScrollBar:vertical { background: transparent; width: 10px; margin: 2px; }"
             "QScrollBar:horizontal { background: transparent; height: 10px; margin: 2px; }"
             "QScrollBar::handle { background: %1; border-radius: 3px; }"
             "QScrollBar::handle:hover { background: %2; }"
             "QScrollBar::handle:vertical { min-height: 32px; }"
             "QScrollBar::handle:horizontal { min-width: 32px; }"
             "QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; }"
             "QScrollBar::add-page, QScrollBar::sub-page { background: transparent; }")
             .arg(rgba(withOpacity(s.onSurfaceVariant, 0.35)), rgba(withOpacity(s.onSurfaceVariant, 0.6)));
  return css;
}
