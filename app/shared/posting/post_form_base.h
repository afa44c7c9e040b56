// What the load and the vehicle posting forms share: the draft autosave of a new post, the
// short messages of a refused attempt, and sending the post with its failures handled.
#pragma once

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QPointer>
#include <QWidget>
#include <chrono>
#include <functional>
#include <optional>

class AppLocalizations;
class AppState;
class PostDialogFrame;
class QLineEdit;
class QTimer;

class PostFormBase : public QWidget {
  Q_OBJECT
 public:
  struct Timings {
    std::chrono::milliseconds autosave{700};
  };
  // The one seam for tests to shorten the wait.
  static Timings &timings();

  // `kind` is the draft's kind, "load" or "vehicle"; `editing` forms never touch a draft.
  PostFormBase(PostDialogFrame *frame, QString kind, bool editing);

  bool isEditing() const { return editing_; }
  bool isAutosavePaused() const { return autosavePaused_; }

 protected:
  // The draft of the form as it stands.
  virtual QJsonObject draft() const = 0;
  // Empties every field and choice after a new post was published.
  virtual void clearFields() = 0;
  virtual void retranslate() = 0;

  // Restarts the draft timer; nothing while editing or while publishing a new post.
  void scheduleAutosave();
  // Counts `edit`'s text changes, and its cursor and selection moves while it has the focus,
  // as edits of the draft. A field giving up the focus drops its selection, which is no edit:
  // the dialog opens with the focus in its first field, and leaving that field saves nothing.
  void watchForEdits(QLineEdit *edit);
  // Whether the dialog is still open (checked after every wait).
  bool isShown() const;
  // A short message bar with `text`; the attempt ends.
  void showError(const QString &text);
  // Reads the draft of this kind for a new post: a non-empty object, else none.
  QCoro::Task<std::optional<QJsonObject>> readDraft();
  // Sends the post through `request` (made only once saving is paused); on success clears a
  // new post and closes the dialog; a refusal is shown and saving resumes. While it runs the
  // frame is busy, and a further call does nothing.
  QCoro::Task<> submit(std::function<QCoro::Task<>(AppState *)> request);

  AppState *state() const;
  const AppLocalizations &l10n() const;
  PostDialogFrame *frame() const { return frame_; }
  void changeEvent(QEvent *event) override;

 private:
  void saveDraftNow();

  QPointer<PostDialogFrame> frame_;
  QString kind_;
  bool editing_;
  QTimer *autosaveTimer_;
  bool autosavePaused_ = false;
};

// The refusal of a post: "Posting unavailable" with the server's message and an OK button;
// completes when it closes.
QCoro::Task<> showPostingDeniedDialog(QWidget *context, QString message);
