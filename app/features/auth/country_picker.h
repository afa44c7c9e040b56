// The country field in front of a phone field, and the searchable picker it opens.
#pragma once

#include "features/auth/dial_country.h"

#include <QAbstractButton>
#include <QDialog>
#include <optional>

class QLabel;
class QLineEdit;
class QListWidget;

// A box drawn like a text field: the selected country's flag, name and dial code, or "Select
// country"; a click opens the picker (the owner connects clicked()).
class CountrySearchField : public QAbstractButton {
  Q_OBJECT
 public:
  explicit CountrySearchField(QWidget *parent = nullptr);

  void setCountry(const std::optional<DialCountry> &country);
  const std::optional<DialCountry> &country() const { return country_; }
  // The label above the content ("Country" in the user's language).
  void setLabel(const QString &label);

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent *event) override;
  void mousePressEvent(QMouseEvent *event) override;

 private:
  std::optional<DialCountry> country_;
  QString label_;
};

// The picker's content: a search field and the countries that match it, the selected one
// marked. Choosing a row accepts the dialog it is in.
class CountryPickerPanel : public QWidget {
  Q_OBJECT
 public:
  CountryPickerPanel(QList<DialCountry> countries, std::optional<DialCountry> selected, QWidget *parent = nullptr);

  QLineEdit *searchField() const { return search_; }
  QListWidget *list() const { return list_; }
  // The countries the search text finds, in list order.
  QList<DialCountry> shownCountries() const;
  const std::optional<DialCountry> &chosen() const { return chosen_; }

 Q_SIGNALS:
  void chosenCountry(const DialCountry &country);

 private:
  void filter();

  QList<DialCountry> countries_;
  std::optional<DialCountry> selected_;
  std::optional<DialCountry> chosen_;
  QLineEdit *search_;
  QListWidget *list_;
  QLabel *empty_;
};

// A modal dialog holding the panel: at most 420 wide and 78 % of the window's height.
class CountryPickerDialog : public QDialog {
  Q_OBJECT
 public:
  CountryPickerDialog(QList<DialCountry> countries, std::optional<DialCountry> selected, QWidget *parent);
  CountryPickerPanel *panel() const { return panel_; }
  std::optional<DialCountry> chosen() const;

 private:
  CountryPickerPanel *panel_;
};
