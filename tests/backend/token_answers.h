// Answers that depend on the session token a request carries, for watching a switch of session
// (logging in as a user, the way back): the answers to one token can come late, and the texts
// of the answers to a token can start with a mark, so that a screen shows whose session its
// list came from.
#pragma once

#include <QString>

class StandinServer;
struct StandinRequest;

namespace token_answers {

// Every answer to a request with the bearer token `token` goes out `delayMs` late.
void answerSlowly(StandinServer &server, const QString &token, int delayMs);
// In every JSON answer to a request with `token`, the texts people see (names, titles,
// subjects, messages, devices, cities...) start with `mark` and a blank.
void markAnswers(StandinServer &server, const QString &token, const QString &mark);
// The same from the environment: VEMTOR_STANDIN_SLOW_TOKEN and VEMTOR_STANDIN_MARK_TOKEN, each
// a comma-separated list of "<token>=<milliseconds>" or "<token>=<mark>".
void installFromEnvironment(StandinServer &server);
// The mark VEMTOR_STANDIN_MARK_TOKEN gives the bearer token of `request`, or none: the request
// log names whose session sent a request without writing its token.
QString markFromEnvironment(const StandinRequest &request);

}  // namespace token_answers
