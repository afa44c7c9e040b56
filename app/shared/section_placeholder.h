// A section's page while its screen is not built yet: the section's title on the content
// colour, following the language.
#pragma once

#include <QWidget>
#include <functional>

class AppLocalizations;
class QLabel;

class SectionPlaceholder : public QWidget {
  Q_OBJECT
 public:
  using Title = std::function<QString(const AppLocalizations &)>;
  SectionPlaceholder(const QString &objectName, Title title, QWidget *parent = nullptr);
  QString title() const;

 protected:
  void changeEvent(QEvent *event) override;

 private:
  void retranslate();

  Title titleOf_;
  QLabel *title_;
};
