// What the company profile and the settings share about verification documents: the four
// types, which of them need an expiry date, the upload steps (type, expiry date, file, request)
// and the preview in the file viewer.
#pragma once

#include "core/records/account_records.h"

#include <QColor>
#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

class QWidget;

// One type a document may be uploaded as; the text goes to the server unchanged.
struct CompanyDocumentType {
  QString type;
  QString icon;
};
const QList<CompanyDocumentType> &companyDocumentTypes();

// A type needs an expiry date when its text, lower-cased, contains "license" or "insurance".
// The text is tested, not the list: a resubmission keeps whatever type the server holds.
bool documentTypeNeedsExpiry(const QString &type);

// A status as shown: its underscores replaced by blanks.
QString documentStatusText(const QString &status);
bool isDocumentExpired(const CompanyDocument &document);
// The colour of an approved document: the brand's dark green, which on a dark theme gives way to
// the theme's own green so that it still reads.
QColor approvedDocumentColour();

// How the type sheet reads: the profile lists the types only, the settings add "Expiry date
// required" under those that need one.
enum class DocumentTypeSheet { TypesOnly, WithExpiryNote };

// The upload from `context`, of a new document or as a replacement of `replaced`: the type
// (asked in a sheet unless replacing), the expiry date when the type needs one, the file, then
// the request through the state. `setBusy(true)` comes once a file is chosen and
// `setBusy(false)` when the upload ends; a dismissed step ends it without a word, a success
// shows in `context`'s message bar, and a failure goes on to the caller, who tells it and loads
// the documents again.
QCoro::Task<> uploadCompanyDocument(QWidget *context, std::optional<CompanyDocument> replaced, DocumentTypeSheet sheet,
                                    std::function<void(bool)> setBusy);

// The file viewer with the document as its one item, its bytes from `download_url` or else
// from the document's download path.
QCoro::Task<> showCompanyDocument(QWidget *context, CompanyDocument document);
