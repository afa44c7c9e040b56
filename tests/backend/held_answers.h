// A server slow to answer its changes, as long as a test wants: while held, the answer to every
// request other than GET waits (the request itself is taken and recorded at once, as a slow server
// stores a change before it answers), until the test lets the held answers go. Reads answer at
// once all the while, so that a screen opened meanwhile loads as it would.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <functional>
#include <memory>

class StandinServer;

class HeldAnswers {
 public:
  // Installs the hold on `server` (in the server's thread); the returned object is then used in
  // that thread only.
  static std::shared_ptr<HeldAnswers> install(StandinServer &server);

  // From now on the answers to changes wait, until release().
  void hold() { holding_ = true; }
  // Sends every answer held, in the order of their requests, and holds no more.
  void release();
  // The answers waiting now.
  qsizetype waiting() const { return sends_.size(); }
  // The changes received since install() (or the last clear), as "METHOD /path" followed by the
  // ids the body names ("POST /api/chats/104/messages/forward source_message_id=9505"): one
  // change sent twice reads the same twice.
  const QList<QString> &changes() const { return changes_; }
  void clearChanges() { changes_.clear(); }

 private:
  bool holding_ = false;
  QList<std::function<void()>> sends_;
  QList<QString> changes_;
};
