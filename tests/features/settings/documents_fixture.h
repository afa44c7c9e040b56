// What the verification document and privacy tests share: the settings fixture with the file
// panel and the date picker answered in place of a person, the company's documents served as a
// test sets them, and the type sheet's entries.
#pragma once

#include "backend/sample_data.h"
#include "features/profile/profile_screen.h"
#include "features/settings/verification_documents_settings.h"
#include "platform/file_panels.h"
#include "shared/modal_sheet.h"
#include "support/scripted_picker.h"
#include "support/theme_switch.h"
#include "support/upload_fields.h"

#include "settings_fixture.h"

#include <QFile>
#include <QJsonArray>
#include <QPushButton>
#include <QTemporaryDir>

namespace documents_fixture {

struct Fixture : settings_fixture::Fixture {
  Fixture() {
    FilePanels::setInstance(&panels);
    DateTimePicker::setCurrent(&picker);
  }
  ~Fixture() {
    DateTimePicker::setCurrent(nullptr);
    FilePanels::setInstance(nullptr);
  }

  // The sample company with these documents and, when given, these permissions of the user.
  void serveDocuments(const QJsonArray &documents, std::optional<QStringList> permissions = std::nullopt) {
    QJsonObject company = sample::profile().value("company").toObject();
    company.insert("documents", documents);
    QJsonObject changes{{"company", company}};
    if (permissions) changes.insert("company_permissions", QJsonArray::fromStringList(*permissions));
    serveProfile(changes);
    deliverStateAnnouncements();
  }
  // Answers every upload with the company as it is now, so a resubmission of a document the
  // stand-in does not hold still succeeds.
  void acceptUploads() {
    chats.server.route("POST", "/api/company/documents", [this](const StandinRequest &) {
      QJsonObject now = sample::profile().value("company").toObject();
      QJsonArray documents;
      for (const CompanyDocument &d : chats.state->session().user()->company.documents)
        documents.append(QJsonObject{{"id", d.id}, {"document_type", d.documentType}, {"status", d.status}});
      now.insert("documents", documents);
      return StandinResponse::json(QJsonObject{{"company", QJsonObject{{"data", now}}}}, 201);
    });
  }

  VerificationDocumentsSettings *openDocuments() {
    if (!screen) open();
    screen->openSubPage(SettingsSubPage::VerificationDocuments);
    QTest::qWait(20);
    return qobject_cast<VerificationDocumentsSettings *>(screen->subPage());
  }
  ProfileScreen *openProfile() {
    if (!screen) open();
    auto *profile = new ProfileScreen({}, false, &root);
    profile->setGeometry(root.rect());
    root.show();
    profile->show();
    QTest::qWait(20);
    return profile;
  }

  // A file on disk as the open panel gives it.
  PickedFile file(const QString &name, const QByteArray &bytes) {
    QFile out(dir.filePath(name));
    out.open(QIODevice::WriteOnly);
    out.write(bytes);
    out.close();
    return PickedFile{name, out.fileName(), {}, out.size()};
  }

  ModalSheet *sheet() {
    ModalSheet *found = nullptr;
    (void)QTest::qWaitFor([&] { return (found = root.findChild<ModalSheet *>()) && found->isVisible(); }, 3000);
    return found;
  }
  // The sheet's entry of a type.
  QPushButton *entry(ModalSheet *sheet, const QString &type) {
    for (QPushButton *button : sheet->findChildren<QPushButton *>())
      if (button->property("sheetEntry").toBool() && (button->text() == type || button->accessibleName() == type))
        return button;
    return nullptr;
  }

  FakeFilePanels panels;
  ScriptedPicker picker;
  QTemporaryDir dir;
};

inline QJsonObject document(qint64 id, const QString &type, const QString &status, const QJsonObject &more = {}) {
  QJsonObject d{{"id", id}, {"document_type", type}, {"status", status}, {"version", 1}};
  for (auto it = more.begin(); it != more.end(); ++it) d.insert(it.key(), it.value());
  return d;
}

}  // namespace documents_fixture
